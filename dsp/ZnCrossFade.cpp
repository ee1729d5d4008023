/*
 * Replaces an old signal with a new one through two gain tables, indexed by position, which climbs
 * from 0 and turns to -1 after the last entry.
 */
#include "dsp/ZnCrossFade.h"

#include <algorithm>

ZnCrossFade::ZnCrossFade (float timeSeconds, float sampleRate, int curve) : ZnFade (timeSeconds, sampleRate, curve)
{
    // A virtual call made in the ZnFade constructor cannot reach this override, so the tables are
    // filled here.
    rebuildTables();
}

void ZnCrossFade::rebuildTables()
{
    fadeIn_.resize ((size_t) length_);
    fadeOut_.resize ((size_t) length_);
    fillTable (fadeIn_.data(), length_, true);
    fillTable (fadeOut_.data(), length_, false);
}

void ZnCrossFade::processMono (const juce::dsp::AudioBlock<float>& newSignal, juce::dsp::AudioBlock<float>& output, int numSamples) noexcept
{
    if (newSignal.getNumChannels() == 0 || output.getNumChannels() == 0)
        return;
    numSamples = (int) std::min ({ (size_t) std::max (0, numSamples), newSignal.getNumSamples(), output.getNumSamples() });
    const float* in = newSignal.getChannelPointer (0);
    float* out = output.getChannelPointer (0);

    int count = 0;
    if (position >= 0 && position < length_)
    {
        // With length_ 4410, position 4400 and 64 samples, 10 are mixed and the other 54 are
        // copied from the new signal.
        count = std::min (numSamples, length_ - position);
        const float* fi = fadeIn_.data() + position;
        const float* fo = fadeOut_.data() + position;
        for (int k = 0; k < count; ++k)
            out[k] = out[k] * fo[k] + in[k] * fi[k];
        position += count;
    }
    if (position >= length_)
        position = -1;

    if (count < numSamples)
        std::copy (in + count, in + numSamples, out + count);
}
