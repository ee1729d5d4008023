/*
 * Fades one band out of a chain of filters. The other filters run once, in place, and their output
 * is copied to scratch as the signal without the band; the band then runs on the caller's buffer,
 * and the crossfade moves from that buffer to the copy.
 */
#include "dsp/FilterFadeOut.h"

#include <algorithm>

FilterFadeOut::FilterFadeOut (int pos, std::vector<std::shared_ptr<RBJFilter>> snapshot, ZnCrossFade& crossfade)
    : position (pos), snapshot_ (std::move (snapshot)), crossfade_ (crossfade)
{
    for (auto& s : scratch_)
        s.assign ((size_t) maxBlock, 0.0f);
}

bool FilterFadeOut::processMono (int n, float* samples) noexcept
{
    n = std::min (n, maxBlock);
    // The fading band is held back to run last, whatever its place in the list, so both signals
    // share one pass of the other filters. With position 1 of 3, filters 0 and 2 run, the copy is
    // taken, then filter 1 runs.
    for (size_t k = 0; k < snapshot_.size(); ++k)
        if ((int) k != position && snapshot_[k] != nullptr)
            snapshot_[k]->processMono (n, samples);
    std::copy (samples, samples + n, scratch_[0].data());
    // With a position outside the snapshot or an empty slot, both sides of the crossfade carry the
    // same signal.
    if (position >= 0 && position < (int) snapshot_.size() && snapshot_[(size_t) position] != nullptr)
        snapshot_[(size_t) position]->processMono (n, samples);
    float* in[1] = { scratch_[0].data() };
    juce::dsp::AudioBlock<float> without (in, 1, (size_t) n);
    juce::dsp::AudioBlock<float> with (&samples, 1, (size_t) n);
    crossfade_.processMono (without, with, n);
    return crossfade_.position == -1;
}

bool FilterFadeOut::processStereo (int n, float* const* channels) noexcept
{
    n = std::min (n, maxBlock);
    for (size_t k = 0; k < snapshot_.size(); ++k)
        if ((int) k != position && snapshot_[k] != nullptr)
            snapshot_[k]->process (n, channels);
    std::copy (channels[0], channels[0] + n, scratch_[0].data());
    std::copy (channels[1], channels[1] + n, scratch_[1].data());
    if (position >= 0 && position < (int) snapshot_.size() && snapshot_[(size_t) position] != nullptr)
        snapshot_[(size_t) position]->process (n, channels);
    // Each channel starts from the same saved position, so the two fade in step.
    const int start = crossfade_.position;
    for (int c = 0; c < 2; ++c)
    {
        crossfade_.position = start;
        float* in[1] = { scratch_[(size_t) c].data() };
        float* out[1] = { channels[c] };
        juce::dsp::AudioBlock<float> without (in, 1, (size_t) n);
        juce::dsp::AudioBlock<float> with (out, 1, (size_t) n);
        crossfade_.processMono (without, with, n);
    }
    return crossfade_.position == -1;
}
