/*
 * Replaces one filter by another without a jump in the output. Both run on every block, the old
 * one in place and the new one on a scratch copy. `warmUp` decides from which sample on the shared
 * crossfade may mix them, so until then the output is the old filter's alone.
 */
#include "dsp/FilterSwitching.h"

#include <algorithm>

FilterSwitching::FilterSwitching (int index, std::shared_ptr<SwitchableFilter> newProcessing,
                                  std::shared_ptr<SwitchableFilter> oldProcessing, ZnCrossFade& crossfade)
    : instanceIndex (index), new_ (std::move (newProcessing)), old_ (std::move (oldProcessing)), crossfade_ (crossfade)
{
    for (auto& s : scratch_)
        s.assign ((size_t) maxBlock, 0.0f);
}

// Blocks of 512 use up the 2205 samples like this: four blocks return 512, and the fifth has 157
// left, returns 157 and crossfades its other 355 samples. From then on the counter is -1 and whole
// blocks are crossfaded.
int FilterSwitching::warmUp (int n) noexcept
{
    if (warmUpCounter_ < 0)
        return 0;
    const int remaining = warmUpLength - warmUpCounter_;
    // Holding the position at the start during warm-up also keeps the callers' test for -1 from
    // reporting an end too early.
    crossfade_.position = 0;
    if (remaining > n)
    {
        warmUpCounter_ += n;
        return n;
    }
    warmUpCounter_ = -1;
    return remaining;
}

bool FilterSwitching::processMono (int n, float* samples) noexcept
{
    n = std::min (n, maxBlock);
    std::copy (samples, samples + n, scratch_[0].data());
    // A null filter on either side stands for the unfiltered signal.
    if (new_ != nullptr)
        new_->processMono (n, scratch_[0].data());
    if (old_ != nullptr)
        old_->processMono (n, samples);
    const int first = warmUp (n);
    float* newChannel[1] = { scratch_[0].data() + first };
    float* outChannel[1] = { samples + first };
    juce::dsp::AudioBlock<float> in (newChannel, 1, (size_t) (n - first));
    juce::dsp::AudioBlock<float> out (outChannel, 1, (size_t) (n - first));
    if (first < n)
        crossfade_.processMono (in, out, n - first);
    return crossfade_.position == -1;
}

bool FilterSwitching::processStereo (int n, float* const* channels) noexcept
{
    n = std::min (n, maxBlock);
    std::copy (channels[0], channels[0] + n, scratch_[0].data());
    std::copy (channels[1], channels[1] + n, scratch_[1].data());
    float* scratch[2] = { scratch_[0].data(), scratch_[1].data() };
    if (new_ != nullptr)
        new_->process (n, scratch);
    if (old_ != nullptr)
        old_->process (n, channels);
    const int first = warmUp (n);
    if (first < n)
    {
        // The second channel must repeat the first one's stretch of the fade, so the position is
        // put back before each.
        const int start = crossfade_.position;
        for (int c = 0; c < 2; ++c)
        {
            crossfade_.position = start;
            float* newChannel[1] = { scratch[c] + first };
            float* outChannel[1] = { channels[c] + first };
            juce::dsp::AudioBlock<float> in (newChannel, 1, (size_t) (n - first));
            juce::dsp::AudioBlock<float> out (outChannel, 1, (size_t) (n - first));
            crossfade_.processMono (in, out, n - first);
        }
    }
    return crossfade_.position == -1;
}
