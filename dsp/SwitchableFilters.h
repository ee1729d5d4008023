#pragma once

#include "dsp/SwitchableFilter.h"

#include <vector>

/** Makes a list of filters owned elsewhere look like one filter: each filter in list order runs
    over the same buffer. Owns neither the list nor the filters; the list must outlive this object
    and must not change while the audio thread processes. An empty or missing list passes audio
    through unchanged. */
class SwitchableFilters : public SwitchableFilter
{
public:
    explicit SwitchableFilters (const std::vector<SwitchableFilter*>* filters = nullptr) noexcept : filters_ (filters) {}

    void setFilters (const std::vector<SwitchableFilter*>* filters) noexcept { filters_ = filters; }

    void process (int numSamples, float* const* channels) noexcept override
    {
        if (filters_ != nullptr)
            for (auto* f : *filters_)
                if (f != nullptr)
                    f->process (numSamples, channels);
    }

    void processMono (int numSamples, float* samples) noexcept override
    {
        if (filters_ != nullptr)
            for (auto* f : *filters_)
                if (f != nullptr)
                    f->processMono (numSamples, samples);
    }

private:
    const std::vector<SwitchableFilter*>* filters_;
};
