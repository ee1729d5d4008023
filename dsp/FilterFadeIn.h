#pragma once

#include "dsp/RBJFilter.h"
#include "dsp/ZnCrossFade.h"

#include <array>
#include <memory>
#include <vector>

/** The whole equaliser's fade-in: the unfiltered signal crossfades to the filtered one, filtered by
    a single filter (the solo filter) or by the working list (read through the owner's list, which
    changes only under the owner's lock). Built and freed on the control side; `process*` run on the
    audio thread with blocks of at most `maxBlock` samples. */
class FilterFadeIn
{
public:
    static constexpr int maxBlock = 512;

    FilterFadeIn (const std::vector<std::shared_ptr<RBJFilter>>* working, std::shared_ptr<RBJFilter> single, ZnCrossFade& crossfade);

    /** Audio thread: returns true when the fade has ended in this block. */
    bool processMono (int numSamples, float* samples) noexcept;
    bool processStereo (int numSamples, float* const* channels) noexcept;

private:
    const std::vector<std::shared_ptr<RBJFilter>>* working_;
    std::shared_ptr<RBJFilter> single_;
    ZnCrossFade& crossfade_;
    std::array<std::vector<float>, 2> scratch_;
};
