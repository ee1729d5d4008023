#pragma once

#include "dsp/ZnFade.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Carries a channel from an old signal to a new one with a fade-in table on the new signal and a
    fade-out table on the old one. The owner sets position to 0 to start and reads -1 when done. */
class ZnCrossFade : public ZnFade
{
public:
    /** Builds both tables at once. Throws std::range_error when the fade is shorter than 2 samples. */
    explicit ZnCrossFade (float timeSeconds = 0.1f, float sampleRate = 44100.0f, int curve = decibel);

    /** Mixes channel 0: output holds the old signal on entry and the mix on return; both blocks
        start at the first crossfaded sample. Once the fade has ended (or when none runs) the rest
        of the block is a copy of the new signal. Advances position by the samples mixed.
        Audio thread: no allocation, no lock. */
    void processMono (const juce::dsp::AudioBlock<float>& newSignal, juce::dsp::AudioBlock<float>& output, int numSamples) noexcept;

    const std::vector<float>& getFadeIn() const noexcept { return fadeIn_; }
    const std::vector<float>& getFadeOut() const noexcept { return fadeOut_; }

protected:
    void rebuildTables() override;

private:
    std::vector<float> fadeIn_;
    std::vector<float> fadeOut_;
};
