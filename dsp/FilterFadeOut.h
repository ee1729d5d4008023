#pragma once

#include "dsp/RBJFilter.h"
#include "dsp/ZnCrossFade.h"

#include <array>
#include <memory>
#include <vector>

/** The fade-out of one removed band: the signal with the band crossfades to the signal without it.
    The snapshot of the working filters keeps them alive (shared ownership), so a band rebuilt on
    the control side during the fade is never run after it was freed. Built and freed on the control
    side; `process*` run on the audio thread with blocks of at most `maxBlock` samples. */
class FilterFadeOut
{
public:
    static constexpr int maxBlock = 512;

    FilterFadeOut (int position, std::vector<std::shared_ptr<RBJFilter>> snapshot, ZnCrossFade& crossfade);

    /** Audio thread: returns true when the fade has ended in this block. */
    bool processMono (int numSamples, float* samples) noexcept;
    bool processStereo (int numSamples, float* const* channels) noexcept;

    const int position;

private:
    std::vector<std::shared_ptr<RBJFilter>> snapshot_;
    ZnCrossFade& crossfade_;
    std::array<std::vector<float>, 2> scratch_;
};
