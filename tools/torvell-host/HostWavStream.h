#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A 32-bit float WAV file written block by block while a render runs.

    The frames go through a large file buffer into a temporary file beside
    the target; `finish` completes the header and puts the file in place, so
    that a render that fails or is abandoned never leaves a partial WAV under
    the target's name (the temporary file is deleted with the object). The
    bytes are those of the whole output written at once.

    One thread at a time (torvell-host's render thread, or its calling thread
    after a real-time render); it writes to disk, so never a real-time audio
    thread. */
class HostWavStream
{
public:
    /** Bytes the file buffer holds before it writes to disk. */
    static constexpr size_t bufferBytes = 1 << 20;

    /** Opens the temporary file for `channels` channels at `rate`; `isOpen`
        tells whether that worked. */
    HostWavStream (const juce::File& target, double rate, int channels);
    ~HostWavStream();

    bool isOpen() const noexcept { return writer != nullptr; }

    /** Appends the first `frames` frames of the buffer's first channels
        (as many as the file has); after a failed write, nothing more is
        written and `finish` fails. */
    void write (const juce::AudioBuffer<float>& audio, int frames);

    /** Completes the file and moves it to the target; false when the file
        could not be opened or written, or the move failed. At most once. */
    bool finish();

private:
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int channels = 0;
    bool failed = false;
};
