#pragma once

#include "dsp/LHPassFilter.h"

/** The high-cut band: Butterworth low pass of order 1 to 6; `prepare` designs at 50 Hz or above. */
class LowPassFilter : public LHPassFilter
{
public:
    LowPassFilter();

protected:
    float limitFrequency (float sampleRate, float frequency) const noexcept override;
};
