/*
 * Designs the high pass by mapping the low-pass prototype through a bilinear transform with
 * inverted warp and a sign flip, so that the prototype's DC lands on Nyquist.
 */
#include "dsp/ButterworthHighPassBase.h"

#include <cmath>

namespace Dsp::Butterworth
{
void HighPassBase::setup (int order, double sampleRate, double cutoffFrequency, double q) noexcept
{
    if (! (std::isfinite (sampleRate) && std::isfinite (cutoffFrequency) && cutoffFrequency > 0.0
           && cutoffFrequency < sampleRate * 0.5))
        return;

    // Both layouts are rebuilt from here on, so the input check has to come first for a rejected
    // call to keep the previous design.
    analogProto_.design (order, q);
    digitalProto_.reset();

    const double f = 1.0 / std::tan (M_PI * cutoffFrequency / sampleRate);
    const auto map = [f] (complex_t c) -> complex_t
    {
        // A zero at infinity goes to +1, which blocks DC; the formula itself would divide infinity
        // by infinity.
        if (isInfinite (c))
            return complex_t (1.0);
        return -(1.0 + f * c) / (1.0 - f * c);
    };

    for (int i = 0; i < analogProto_.getNumSets(); ++i)
    {
        const PoleZeroSet& set = analogProto_[i];
        if (set.isSinglePole())
            digitalProto_.add (map (set.poles[0]), map (set.zeros[0]));
        else
            digitalProto_.addConjugatePairs (map (set.poles[0]), map (set.zeros[0]));
    }

    // Normalised at the Nyquist frequency.
    digitalProto_.setNormal (M_PI - analogProto_.getNormalW(), analogProto_.getNormalGain());
    // Comes last because the layout must already hold its sections and its normalising point.
    setLayout (digitalProto_);
}
} // namespace Dsp::Butterworth
