#pragma once

#include "dsp/LHPassFilter.h"

/** The low-cut band: Butterworth high pass of order 1 to 6; `prepare` designs at half the rate
    less 100 Hz or below. */
class HighPassFilter : public LHPassFilter
{
public:
    HighPassFilter();

protected:
    float limitFrequency (float sampleRate, float frequency) const noexcept override;
};
