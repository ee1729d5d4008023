#pragma once

/** The interface of every equaliser band filter: filters audio in place.
    `process` and `processMono` run on the audio thread: no allocation, no lock. */
class SwitchableFilter
{
public:
    virtual ~SwitchableFilter() = default;

    /** Filters two channels in place. */
    virtual void process (int numSamples, float* const* channels) noexcept = 0;
    /** Filters one channel in place. */
    virtual void processMono (int numSamples, float* samples) noexcept = 0;
};
