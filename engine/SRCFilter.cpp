/*
 * Builds the filter by changing selected default parameters by id and assigning the full set once.
 */
#include "engine/SRCFilter.h"

SRCFilter::SRCFilter (float sampleRate, float cutoff, int order)
{
    auto params = design.defaultParams();
    const auto set = [&] (int id, double value)
    {
        const int index = design.findParamIndex (id);
        // An id reported with a negative index is skipped.
        if (index >= 0)
            params.value[index] = value;
    };
    set (Dsp::idSampleRate, sampleRate);
    set (Dsp::idOrder, order);
    set (Dsp::idFrequency, cutoff);
    set (Dsp::idQ, 1.0);
    design.assignParams (params);
}
