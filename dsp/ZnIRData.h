#pragma once

#include "dsp/BiquadFilter.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** One impulse response of the reverb with its processed forms: raw, room-sized, and the outputs of
    the bass (low-shelf) and treble (high-shelf) passes. Every buffer is 2 channels x
    (preDelaySpace + length) samples with preDelaySpace leading zeros.

    Threads: no locks; every operation runs on the reverb's control side (parameter dispatch,
    preset loader). The audio thread never reads it: the reverb hands copies to its convolution. */
class ZnIRData
{
public:
    /** Reads a WAV image from memory; data that is not a readable WAV leaves every buffer empty. */
    ZnIRData (const char* data, int numBytes, int preDelaySpace);
    /** An empty response (filled later by `init`). */
    explicit ZnIRData (int preDelaySpace);

    /** Reads the whole response from reader (mono fills both channels). Returns false, leaving the
        response as it was, when the reader gives no samples or more than maxFrames. */
    bool init (juce::AudioFormatReader* reader);

    /** Stores the room size (percent) and rebuilds the sized response. */
    void setRoomSize (int percent);
    void applyLSFilter (BiquadFilter* lowShelf);
    void applyHSFilter (BiquadFilter* highShelf);
    /** Brings the shelf outputs to the requested on/off state with the fewest passes. */
    void setFilterStatus (BiquadFilter* lowShelf, bool lowOn, BiquadFilter* highShelf, bool highOn);
    /** Re-runs the passes a changed shelf affects. */
    void setFilterCoeff (BiquadFilter* lowShelf, BiquadFilter* highShelf, bool lowShelfChanged);

    /** Makes view refer, without copying, to both channels of the current processed response from
        max(startSample, 0) on. Valid until the next processing call on this object. */
    void getProcessedAudioBuffer (juce::AudioBuffer<float>& view, int startSample);
    /** The current processed response (read-only). */
    const juce::AudioBuffer<float>& currentBuffer() const noexcept;

    int getLength() const noexcept { return std::max (0, rawIR.getNumSamples() - preDelaySpace); }
    bool isEmpty() const noexcept { return getLength() == 0; }

    /** The longest response accepted from a file: 60 s at 192 kHz. */
    static constexpr juce::int64 maxFrames = 60 * 192000;

    juce::AudioBuffer<float> rawIR, lowShelfIR, highShelfIR, sizedIR;
    juce::String name;
    float sampleRate = 44100.0f;
    int preDelaySpace;
    int preDelaySamples = 0;
    int roomSize = 100;
    bool lowShelfApplied = false, highShelfApplied = false;
    int lastShelf = 0;

private:
    void applyRoomSizing();
    void runShelf (BiquadFilter* filter, const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target);
    const juce::AudioBuffer<float>& unshelved() const noexcept { return roomSize == 100 ? rawIR : sizedIR; }

    float* viewChannels_[2] {};
};
