#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** A WAV image's layout as the framework's WAV reader (JUCE 7.0.5) will take it, found before that
    reader is made by walking the chunks the way it does: the same reads, in the same order, over
    the same stream, so that what is found here is what the reader will use.

    Found here, and out of the reader's reach: the width of a frame (the reader steps through the
    data in a 5,760-byte buffer and never ends for a wider frame), where the data starts and how
    many frames it claims (the reader pads a claim past the file's end with silence), and header
    chunks that it would read or allocate past the file's end.

    `walk` reads the header only, never a sample. Any thread; no state. */
struct ZnWavLayout
{
    /** The framework reader's step: a frame wider than this is never read. */
    static constexpr int maxFrameBytes = 480 * 3 * 4;
    /** Header chunks walked before the walk gives up: a real file has a handful. */
    static constexpr int maxChunks = 4096;

    /** Walks the WAV image in stream from its start; the stream's position is 0 afterwards.
        A layout whose refusal is empty can be read: the reader accepts it, a frame fits its step,
        and the data holds every frame it claims (at least one). Otherwise the refusal says why in
        a few words. */
    static ZnWavLayout walk (juce::InputStream& stream);

    /** The framework's WAV reader over stream (it takes the stream), made only when the walk finds
        nothing to refuse and the reader reports the layout walked; otherwise null, and refusal
        says why in a few words. */
    static std::unique_ptr<juce::AudioFormatReader> openReader (std::unique_ptr<juce::InputStream> stream, juce::String& refusal);

    /** Whether reader (made over the stream walked) reports this layout: the WAV reader with the
        same channels, sample size, sample kind, rate and length. A reader that disagrees is not
        the reader walked here, and is not read. */
    bool matches (const juce::AudioFormatReader& reader) const;

    juce::String refusal;
    unsigned int numChannels = 0, bitsPerSample = 0;
    int bytesPerFrame = 0;
    double sampleRate = 0.0;
    bool floatData = false;
    juce::int64 dataStart = 0, frames = 0;
};
