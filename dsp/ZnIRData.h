#pragma once

#include "dsp/BiquadFilter.h"
#include "dsp/ZnWavLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** One impulse response of the reverb with its processed forms: raw, room-sized, and the outputs of
    the bass (low-shelf) and treble (high-shelf) passes. Every buffer is 2 channels x
    (preDelaySpace + length) samples with preDelaySpace leading zeros.

    The raw form is either owned (read from a WAV) or refers to decoded data shared read-only with
    other responses (the built-in ones, see ZnBuiltInIRs); it is never written after `init`. The
    processed forms belong to this object and are allocated by the first pass that writes them, so
    a response used unprocessed (room size 100, no shelf) costs no buffer of its own.

    Threads: no locks; every operation runs on the reverb's control side (parameter dispatch,
    preset loader). The audio thread never reads it: the reverb hands copies to its convolution. */
class ZnIRData
{
public:
    /** Reads a WAV image from memory (walked and read by ZnWavLayout); data that is not a
        readable WAV leaves every buffer empty. */
    ZnIRData (const char* data, int numBytes, int preDelaySpace);
    /** An empty response (filled later by `init`). */
    explicit ZnIRData (int preDelaySpace);
    /** A response whose raw form refers, without copying, to decoded: 2 channels x
        (preDelaySpace + length) samples, the first preDelaySpace of them zeros, at sampleRate.
        Keeps decoded alive; never writes it. A null or malformed decoded gives an empty response. */
    ZnIRData (std::shared_ptr<const juce::AudioBuffer<float>> decoded, float sampleRate, int preDelaySpace);

    /** Reads the whole response from stream, whose walked layout is layout (ZnWavLayout::walk of
        this stream): channels 0 and 1, a mono file's one channel into both. Returns false, leaving
        the response as it was, when the layout is refused, holds more than maxFrames frames, the
        stream no longer holds its data, or a sample is not a finite number; refusal (when given)
        then says why in a few words. */
    bool init (juce::InputStream& stream, const ZnWavLayout& layout, juce::String* refusal = nullptr);

    /** Stores the room size (percent) and rebuilds the sized response; at 100 the sized response
        is the raw one and sizedIR is released. */
    void setRoomSize (int percent);
    void applyLSFilter (BiquadFilter* lowShelf);
    void applyHSFilter (BiquadFilter* highShelf);
    /** Brings the shelf outputs to the requested on/off state with the fewest passes. */
    void setFilterStatus (BiquadFilter* lowShelf, bool lowOn, BiquadFilter* highShelf, bool highOn);
    /** Re-runs the passes a changed shelf affects. */
    void setFilterCoeff (BiquadFilter* lowShelf, BiquadFilter* highShelf, bool lowShelfChanged);

    /** Makes view refer, without copying, to both channels of the current processed response from
        max(startSample, 0) on; read-only (the raw form may be shared). Valid until the next
        processing call on this object. */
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
    /** Sizes a processed buffer like rawIR on its first use, clearing only the pre-delay space:
        the pass that follows writes the rest. */
    void allocateLikeRaw (juce::AudioBuffer<float>& buffer);
    const juce::AudioBuffer<float>& chosenBuffer() const noexcept;
    const juce::AudioBuffer<float>& unshelved() const noexcept { return roomSize == 100 ? rawIR : sizedIR; }

    std::shared_ptr<const juce::AudioBuffer<float>> sharedRaw_;
    float* viewChannels_[2] {};
    float* rawChannels_[2] {};
};
