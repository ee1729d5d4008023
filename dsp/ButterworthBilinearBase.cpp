/*
 * Builds a low or high pass by sending each prototype pole and zero through one bilinear map, then
 * loading the digital layout with its normalising point into the stages.
 */
#include "dsp/ButterworthBilinearBase.h"

#include <cmath>

namespace Dsp::Butterworth
{
void BilinearBase::design (int order, double sampleRate, double cutoffFrequency, double q, bool highPass) noexcept
{
    // The upper limit keeps the tangent below its pole at half the sample rate, and together with
    // cutoff > 0 it also rejects a sample rate of zero or less.
    if (! (std::isfinite (sampleRate) && std::isfinite (cutoffFrequency) && cutoffFrequency > 0.0
           && cutoffFrequency < sampleRate * 0.5))
        return;

    analogProto_.design (order, q);
    digitalProto_.reset();

    const double warp = std::tan (M_PI * cutoffFrequency / sampleRate);
    // At 48000 Hz and a 6000 Hz cutoff warp is 0.414, so f is 0.414 for a low pass and 2.414 for a
    // high pass; a prototype pole at -1 lands on 0.414 in both.
    const double f = highPass ? 1.0 / warp : warp;
    const double sign = highPass ? -1.0 : 1.0;
    const auto map = [f, sign] (complex_t c) -> complex_t
    {
        // The limit of the formula, which would give NaN here: a low pass gets its zero at -1
        // (Nyquist), a high pass at +1 (DC).
        if (isInfinite (c))
            return complex_t (-sign);
        return sign * (1.0 + f * c) / (1.0 - f * c);
    };

    for (int i = 0; i < analogProto_.getNumSets(); ++i)
    {
        const PoleZeroSet& set = analogProto_[i];
        if (set.isSinglePole())
            digitalProto_.add (map (set.poles[0]), map (set.zeros[0]));
        else
            digitalProto_.addConjugatePairs (map (set.poles[0]), map (set.zeros[0]));
    }

    // A high pass is normalised at the Nyquist frequency.
    const double normalW = highPass ? M_PI - analogProto_.getNormalW() : analogProto_.getNormalW();
    digitalProto_.setNormal (normalW, analogProto_.getNormalGain());
    setLayout (digitalProto_);
}
} // namespace Dsp::Butterworth
