#include "dsp/LowPassFilter.h"

#include "dsp/Butterworth.h"

#include <algorithm>

namespace
{
using Design = Dsp::Butterworth::Design::LowPass<6>;
}

LowPassFilter::LowPassFilter()
    : LHPassFilter (std::make_unique<Dsp::SmoothedFilterDesign<Design, 2, Dsp::DirectFormII>> (transitionSamples),
                    std::make_unique<Dsp::FilterDesign<Design, 1, Dsp::DirectFormII>>())
{
}

float LowPassFilter::limitFrequency (float, float frequency) const noexcept
{
    return std::max (frequency, 50.0f);
}
