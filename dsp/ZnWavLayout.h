#pragma once

#include <juce_core/juce_core.h>

/** A WAV image's layout, found by walking its chunks, and the reader of its samples: how a WAV
    file from outside (a user's impulse response) is read. The framework's WAV reader never sees
    such a file: it parses metadata chunks the reverb does not need (LIST, iXML, axml, cue, ...)
    and loops, crawls or recurses without bound on some of them.

    The walk takes the header as the framework's WAV reader (JUCE 7.0.5) takes it: the same reads,
    in the same order, so that a file it loaded loads with the same layout. It reads the format
    chunk's fields and where the data starts and how many frames it claims; of two non-empty
    format or data chunks the later one counts, as in that reader. Every other chunk is stepped
    over by its length (with its pad byte), its contents never read, and so is an empty one, an
    empty format or data chunk too: it holds nothing, and the one before it is kept. A header of
    zeros (a writer's padding after its last chunk) ends the walk. No field is read past the end of
    its chunk: a format chunk shorter than its format's fields (16 bytes, 40 in the extensible
    form) is refused. Beyond what that reader takes, it reads what recorders write: a data length
    of 0xffffffff in a RIFF file (a stream whose writer never came back to fill it in) as the whole
    frames up to the file's end, and plain integer samples in containers wider than the sample (24
    bits in 4 bytes), which the block align gives; the frame the block align gives is the one
    bounded by `maxFrameBytes`. It refuses a format it cannot read, saying what the file holds
    (A-law, ADPCM, 64-bit float, ...), a frame wider than `maxFrameBytes` or whose width disagrees
    with its channels and sample size, data the file does not hold, and a format or metadata chunk
    claiming more than the file holds (a damaged file; an odd chunk at the very end without its pad
    byte still loads).

    `readFrames` reads the samples of a layout that walked without refusal, converted exactly as
    the framework's WAV reader converts them. Any thread; no state. */
struct ZnWavLayout
{
    /** The widest frame accepted, 5,760 bytes: the framework's reader's step, which no frame of
        a real file comes near. */
    static constexpr int maxFrameBytes = 480 * 3 * 4;
    /** Header chunks walked before the walk gives up: a real file has a handful. */
    static constexpr int maxChunks = 4096;
    /** The most bytes `readFrames` reads from the stream at once. */
    static constexpr int readStepBytes = 64 * 1024;

    /** Walks the WAV image in stream from its start, reading the header only, never a sample; the
        stream's position is 0 afterwards. A layout whose refusal is empty can be read: a format
        `readFrames` converts, a frame of at most maxFrameBytes, and data that holds every frame
        it claims (at least one). Otherwise the refusal says why in a few words. Time linear in the
        number of chunks (at most maxChunks), whatever they hold. */
    static ZnWavLayout walk (juce::InputStream& stream);

    /** Reads frames [0, frames) of this layout's data from stream (the stream walked) as floats
        into left and right, frames samples each: channels 0 and 1, a mono file's one channel into
        both. Integers are scaled as the framework's reader scales them (to 32 bits, then by
        1 / (2^31 - 1)), each container read as an integer of its width (so a sample narrower than
        its container, its valid bits high, is scaled by the container's range); floats are copied. Reads the data in steps of at most readStepBytes and
        allocates nothing but one step. False, with the outputs unspecified, for a refused layout
        or a stream that no longer holds the data. */
    bool readFrames (juce::InputStream& stream, float* left, float* right) const;

    juce::String refusal;
    unsigned int numChannels = 0, bitsPerSample = 0;
    /** The width of one sample's container: bitsPerSample / 8, or the wider one the block align
        gives. */
    int bytesPerSample = 0;
    int bytesPerFrame = 0;
    double sampleRate = 0.0;
    bool floatData = false;
    juce::int64 dataStart = 0, frames = 0;
};
