/*
 * Pairs a smoothed two-channel design for the audio with a plain one-channel design for the
 * magnitude curve.
 */
#include "dsp/HighPassFilter.h"

#include "dsp/Butterworth.h"

#include <algorithm>

namespace
{
using HighPassDesign = Dsp::Butterworth::Design::HighPass<6>;
}

HighPassFilter::HighPassFilter()
    : LHPassFilter (std::make_unique<Dsp::SmoothedFilterDesign<HighPassDesign, 2, Dsp::DirectFormII>> (transitionSamples),
                    std::make_unique<Dsp::FilterDesign<HighPassDesign, 1, Dsp::DirectFormII>>())
{
}

float HighPassFilter::limitFrequency (float sampleRate, float frequency) const noexcept
{
    // At 44.1 kHz the cut-off is capped at 21950 Hz, which keeps it below half the rate.
    return (float) std::min ((double) frequency, (double) sampleRate / 2.0 - 100.0);
}
