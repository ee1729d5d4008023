#pragma once

#include "dsp/ZnGainGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** The host's bypass without a click. While the bypass is on, the instrument goes on playing the
    host's MIDI unheard, so that a key let go meanwhile ends its note and leaving the bypass finds
    the sound where it would be; entering the bypass, that sound fades out over ZnGainGlide's few
    milliseconds on top of what the bypass passes, and leaving it, the sound starts from silence
    and fades in. The instrument and the host's input are different signals: each only fades,
    neither is mixed into the other.

    Threads: the host's audio thread (the processor's processBlock and processBlockBypassed);
    `restart` while no block runs. The buffers are made at construction: no allocation, no lock
    on the audio thread (a block longer than maxPiece is rendered in pieces). */
class ZnBypassFade
{
public:
    static constexpr int maxPiece = 4096;

    ZnBypassFade();

    /** Nothing has sounded since: the next block, bypassed or not, takes its state at once. */
    void restart() noexcept { gain_.restart(); }

    /** After a block that rendered the instrument into buffer (host rate `rate`): fades it in
        when the bypass just ended (or is still ending). */
    void afterSoundingBlock (juce::AudioBuffer<float>& buffer, double rate) noexcept;

    /** A bypassed block: render (buffer, midi) renders the instrument unheard, piece by piece,
        with the host's MIDI of each piece (a copy: midi itself is left as the host gave it);
        while the sound fades out it is added onto buffer. */
    template <typename Render>
    void whileBypassed (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, double rate, Render&& render) noexcept
    {
        setRate (rate);
        const int n = buffer.getNumSamples();
        const int channels = std::min (buffer.getNumChannels(), scratch_.getNumChannels());
        for (int done = 0; done < n; )
        {
            const int k = std::min (n - done, maxPiece);
            juce::AudioBuffer<float> piece (scratch_.getArrayOfWritePointers(), channels, k);
            midi_.clear();
            midi_.addEvents (midi, done, k, -done);
            render (piece, midi_);
            for (int i = 0; i < k && ! gain_.steadyAt (0.0f); ++i)
            {
                const float g = gain_.next (0.0f);
                for (int c = 0; c < channels; ++c)
                    buffer.addSample (c, done + i, piece.getSample (c, i) * g);
            }
            done += k;
        }
    }

private:
    void setRate (double rate) noexcept;

    ZnGainGlide<> gain_;
    double rate_ = 0.0;
    juce::AudioBuffer<float> scratch_;
    juce::MidiBuffer midi_;
};
