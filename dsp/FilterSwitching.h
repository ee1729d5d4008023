#pragma once

#include "dsp/SwitchableFilter.h"
#include "dsp/ZnCrossFade.h"

#include <array>
#include <memory>
#include <vector>

/** One crossfade from an old processing to a new one: the new one warms up on a copy of the
    signal for a fixed number of samples, then the output crossfades to it.

    The record keeps both processing objects alive (shared ownership), so a filter replaced on the
    control side while the switch still runs is freed only when the record is. Built and freed on
    the control side; `process*` run on the audio thread with blocks of at most `maxBlock` samples
    and never allocate. */
class FilterSwitching
{
public:
    static constexpr int warmUpLength = 2205;
    static constexpr int maxBlock = 512;

    FilterSwitching (int instanceIndex, std::shared_ptr<SwitchableFilter> newProcessing,
                     std::shared_ptr<SwitchableFilter> oldProcessing, ZnCrossFade& crossfade);

    /** Audio thread: filters numSamples (<= maxBlock) in place; returns true when the switch has
        ended in this block. */
    bool processMono (int numSamples, float* samples) noexcept;
    bool processStereo (int numSamples, float* const* channels) noexcept;

    const int instanceIndex;
    int getWarmUpCounter() const noexcept { return warmUpCounter_; }
    SwitchableFilter* getNew() const noexcept { return new_.get(); }
    SwitchableFilter* getOld() const noexcept { return old_.get(); }

private:
    /** Advances the warm-up by n samples and returns the first sample to crossfade (n: none). */
    int warmUp (int n) noexcept;

    std::shared_ptr<SwitchableFilter> new_;
    std::shared_ptr<SwitchableFilter> old_;
    ZnCrossFade& crossfade_;
    int warmUpCounter_ = 0;
    std::array<std::vector<float>, 2> scratch_;
};
