/*
 * Fades the equaliser in by filtering a scratch copy while the caller's buffer keeps the dry
 * signal, then letting the shared crossfade mix the two into that buffer. The crossfade's position
 * carries the progress from block to block, and -1 marks the end.
 */
#include "dsp/FilterFadeIn.h"

#include <algorithm>

FilterFadeIn::FilterFadeIn (const std::vector<std::shared_ptr<RBJFilter>>* working, std::shared_ptr<RBJFilter> single, ZnCrossFade& crossfade)
    : working_ (working), single_ (std::move (single)), crossfade_ (crossfade)
{
    for (auto& s : scratch_)
        s.assign ((size_t) maxBlock, 0.0f);
}

bool FilterFadeIn::processMono (int n, float* samples) noexcept
{
    // The scratch buffers hold `maxBlock` samples; anything beyond that in a longer block is left
    // unfiltered.
    n = std::min (n, maxBlock);
    std::copy (samples, samples + n, scratch_[0].data());
    // The single filter takes precedence: when it is set, the working list is not run.
    if (single_ != nullptr)
        single_->processMono (n, scratch_[0].data());
    else if (working_ != nullptr)
        for (auto& f : *working_)
            f->processMono (n, scratch_[0].data());
    float* in[1] = { scratch_[0].data() };
    juce::dsp::AudioBlock<float> filtered (in, 1, (size_t) n);
    juce::dsp::AudioBlock<float> out (&samples, 1, (size_t) n);
    crossfade_.processMono (filtered, out, n);
    return crossfade_.position == -1;
}

bool FilterFadeIn::processStereo (int n, float* const* channels) noexcept
{
    n = std::min (n, maxBlock);
    std::copy (channels[0], channels[0] + n, scratch_[0].data());
    std::copy (channels[1], channels[1] + n, scratch_[1].data());
    float* scratch[2] = { scratch_[0].data(), scratch_[1].data() };
    if (single_ != nullptr)
        single_->process (n, scratch);
    else if (working_ != nullptr)
        for (auto& f : *working_)
            f->process (n, scratch);
    // Both channels share one crossfade position. Rewinding it for each channel gives them the
    // same ramp; otherwise the second would continue where the first stopped.
    const int start = crossfade_.position;
    for (int c = 0; c < 2; ++c)
    {
        crossfade_.position = start;
        float* in[1] = { scratch[c] };
        float* out[1] = { channels[c] };
        juce::dsp::AudioBlock<float> filtered (in, 1, (size_t) n);
        juce::dsp::AudioBlock<float> o (out, 1, (size_t) n);
        crossfade_.processMono (filtered, o, n);
    }
    return crossfade_.position == -1;
}
