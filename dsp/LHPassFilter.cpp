/*
 * Builds a complete parameter set from the defaults and publishes it once, so the audio thread
 * can't pick up a new frequency with an old order.
 */
#include "dsp/LHPassFilter.h"

void LHPassFilter::prepare (float sampleRate, float frequency, int order, float q) noexcept
{
    Dsp::Params params = defaultParams();
    const auto set = [this, &params] (int id, double value)
    {
        const int index = findParamIndex (id);
        if (index >= 0)
            params[index] = value;
    };
    set (Dsp::idSampleRate, sampleRate);
    set (Dsp::idFrequency, limitFrequency (sampleRate, frequency));
    set (Dsp::idQ, convertQ (q));
    set (Dsp::idOrder, order);
    assignParams (params);
}
