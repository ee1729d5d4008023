/*
 * Turns a pole-zero layout into second-order sections and evaluates their combined response.
 * setLayout first loads unscaled stages, then measures them with response at the layout's
 * normalising frequency and corrects the gain. The order matters, because response reads the
 * stages and numStages_ just written.
 */
#include "dsp/DspCascade.h"

#include <cmath>

namespace Dsp
{
complex_t Cascade::response (double normalizedFrequency) const noexcept
{
    const double w = 2.0 * M_PI * normalizedFrequency;
    const complex_t czn1 = std::polar (1.0, -w);
    const complex_t czn2 = std::polar (1.0, -2.0 * w);

    complex_t numerator (1.0);
    complex_t denominator (1.0);
    for (int i = 0; i < numStages_; ++i)
    {
        const Stage& s = stages_[i];
        // Dividing by a0 lets stages with any non-zero a0 be evaluated.
        numerator *= (s.b0 / s.a0) + (s.b1 / s.a0) * czn1 + (s.b2 / s.a0) * czn2;
        denominator *= 1.0 + (s.a1 / s.a0) * czn1 + (s.a2 / s.a0) * czn2;
    }
    return numerator / denominator;
}

Stage Cascade::stageFromSet (const PoleZeroSet& set) noexcept
{
    Stage s;
    s.a0 = 1.0;
    if (set.isSinglePole())
    {
        s.a1 = -set.poles[0].real();
        s.a2 = 0.0;
        // The numerator -z + z^-1 has its root at 1/z, which is the zero itself when that is -1 or
        // +1.
        s.b0 = -set.zeros[0].real();
        s.b1 = 1.0;
        s.b2 = 0.0;
        return s;
    }

    const auto pair = [] (complex_t first, complex_t second, double& c1, double& c2)
    {
        // A complex value is taken to have its conjugate as partner, so second is not read: 0.5 +
        // 0.5j gives c1 = -1 and c2 = 0.5. Two real values may differ.
        if (first.imag() != 0.0)
        {
            c1 = -2.0 * first.real();
            c2 = std::norm (first);
        }
        else
        {
            c1 = -(first.real() + second.real());
            c2 = first.real() * second.real();
        }
    };
    pair (set.poles[0], set.poles[1], s.a1, s.a2);
    s.b0 = 1.0;
    pair (set.zeros[0], set.zeros[1], s.b1, s.b2);
    return s;
}

void Cascade::setLayout (const LayoutBase& layout) noexcept
{
    // Sets beyond the storage are dropped.
    const int stages = std::min (layout.getNumSets(), maxStages_);
    numStages_ = stages;
    for (int i = 0; i < stages; ++i)
        stages_[i] = stageFromSet (layout[i]);

    stageScale_ = 1.0;
    if (stages == 0)
        return;

    const double magnitude = std::abs (response (layout.getNormalW() / (2.0 * M_PI)));
    // The negated test also catches NaN; the stages then stay loaded with a scale of 1.
    if (! (magnitude > 0.0) || ! std::isfinite (magnitude))
        return;

    // The nth root spreads the correction: a magnitude of 4 over two stages with a target gain of
    // 1 gives 0.5 per stage, 0.25 in total. Only the b coefficients are scaled, so the poles do
    // not move.
    stageScale_ = std::pow (layout.getNormalGain() / magnitude, 1.0 / stages);
    for (int i = 0; i < stages; ++i)
    {
        stages_[i].b0 *= stageScale_;
        stages_[i].b1 *= stageScale_;
        stages_[i].b2 *= stageScale_;
    }
}
} // namespace Dsp
