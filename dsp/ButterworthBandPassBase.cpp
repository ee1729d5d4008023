/*
 * Redesigns the low-pass prototype, maps each of its poles and zeros to two digital ones and hands
 * the finished layout to setLayout. The mapping doubles the pole count, so the digital layout
 * needs room for twice the order.
 */
#include "dsp/ButterworthBandPassBase.h"

#include "dsp/DspBandPassTransform.h"

#include <cmath>

namespace Dsp::Butterworth
{
void BandPassBase::setup (int order, double sampleRate, double centerFrequency, double widthFrequency) noexcept
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0 && std::isfinite (centerFrequency)
           && std::isfinite (widthFrequency)))
        return;

    analogProto_.design (order, 0.7071);
    digitalProto_.reset();

    const double ww = 2.0 * M_PI * widthFrequency / sampleRate;
    const double wc2 = 2.0 * M_PI * centerFrequency / sampleRate - ww * 0.5;
    const BandPassTransform transform (wc2, wc2 + ww);

    for (int i = 0; i < analogProto_.getNumSets(); ++i)
    {
        const PoleZeroSet& set = analogProto_[i];
        const auto p = transform.transform (set.poles[0]);
        const auto z = transform.transform (set.zeros[0]);
        if (set.isSinglePole())
        {
            digitalProto_.add (p.first, p.second, z.first, z.second);
        }
        else
        {
            // Each mapped value still lacks its conjugate, so one complex prototype pair becomes
            // two sections.
            digitalProto_.addConjugatePairs (p.first, z.first);
            digitalProto_.addConjugatePairs (p.second, z.second);
        }
    }

    const double w0 = analogProto_.getNormalW();
    const double wc = transform.getUpperEdge();
    const double lower = transform.getLowerEdge();
    // The gain is pinned at the edges' geometric mean in the tangent domain: with w0 = 0, edges
    // 0.654 and 0.916 give 0.777, a little below their midpoint 0.785.
    const double normalW = 2.0 * std::atan (std::sqrt (std::tan ((wc + w0) * 0.5) * std::tan ((lower + w0) * 0.5)));
    digitalProto_.setNormal (normalW, analogProto_.getNormalGain());
    setLayout (digitalProto_);
}
} // namespace Dsp::Butterworth
