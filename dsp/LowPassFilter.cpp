/*
 * Pairs a smoothed two-channel design for the audio with a plain one-channel design for the
 * magnitude curve.
 */
#include "dsp/LowPassFilter.h"

#include "dsp/Butterworth.h"

#include <algorithm>

namespace
{
using LowPassDesign = Dsp::Butterworth::Design::LowPass<6>;
}

LowPassFilter::LowPassFilter()
    : LHPassFilter (std::make_unique<Dsp::SmoothedFilterDesign<LowPassDesign, 2, Dsp::DirectFormII>> (transitionSamples),
                    std::make_unique<Dsp::FilterDesign<LowPassDesign, 1, Dsp::DirectFormII>>())
{
}

float LowPassFilter::limitFrequency (float, float frequency) const noexcept
{
    // A request for 20 Hz is designed at 50 Hz.
    return std::max (frequency, 50.0f);
}
