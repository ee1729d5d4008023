#pragma once

#include "engine/ZnDBFile.h"

#include <array>
#include <cstdint>
#include <memory>

/** A sample's view of its record in a compact sample file.

    Record layout (little-endian): 18-byte signature, u8 channel count (1|2),
    u8 bytes per sample (2|3), u64 frame count, the tag "boom", then the
    interleaved signed PCM frames.

    readHeader fills the reader once, on a loading thread; afterwards the
    object is read-only and readFrames may run on any thread but the audio
    thread (it reads the file). Every thread has its own scratch buffers,
    allocated on the first read of that thread. */
class ZnPackedWavFile
{
public:
    static constexpr int signatureSize = 18;
    static const std::array<uint8_t, signatureSize> signature;
    static constexpr uint64_t headerSize = 32;
    static constexpr uint32_t scratchBytes = 262272;
    static constexpr int crossfadeFrames = 441;
    static constexpr float norm16_ = 1.0f / 32768.0f;
    static constexpr float norm24_ = 1.0f / 2147483648.0f;

    /** Checks the record header at byte `offset` of the file, with the
        sample's frame 0 at record frame `firstFrame`; sets isValid when every
        check passes, including that all the record's frames lie inside the
        file. Counts one user of the file for the check and releases it. */
    void readHeader (std::shared_ptr<ZnDBFile> dbFile, uint64_t offset, uint64_t firstFrame);

    /** Reads frameCount frames from `position` (frames from the sample's
        frame 0) into destination as interleaved floats, wrapping at a loop
        end with the 441-frame loop crossfade as the loop arguments say.
        Writes at most frameCount frames. Returns where the next read of the
        same stream continues. Outside a loop a result equal to position
        means nothing was read; a read round a loop whose length divides
        frameCount comes back to where it started, and readFramesCounted
        tells the two apart. The file must have a user
        (ZnSample::openFileIfNeeded). */
    uint64_t readFrames (float* destination, uint64_t position, uint64_t frameCount,
                         int32_t loopMode, int32_t loopStart, int32_t loopEnd, bool loopFlag) const;

    /** As readFrames, and `written` is the number of frames it wrote from the
        first on: 0 when nothing was read (the end of the sample, or a read
        that failed). */
    uint64_t readFramesCounted (float* destination, uint64_t position, uint64_t frameCount, int32_t loopMode,
                                int32_t loopStart, int32_t loopEnd, bool loopFlag, uint64_t& written) const;

    /** As readFrames, and every one of the frameCount frames is written:
        those the file does not give (past its end, or a read that failed)
        are silence. For a destination that holds nothing yet (not even
        zeros); same result as readFrames into a cleared destination. */
    uint64_t readFramesFilled (float* destination, uint64_t position, uint64_t frameCount,
                               int32_t loopMode, int32_t loopStart, int32_t loopEnd, bool loopFlag) const;

    /** Decodes n samples of packed PCM into floats. */
    static void decode16 (const uint8_t* source, float* destination, size_t numSamples) noexcept;
    static void decode24 (const uint8_t* source, float* destination, size_t numSamples) noexcept;

    uint64_t recordOffset = 0;
    int32_t numChannels = 0;
    uint64_t numFrames = 0;
    bool isValid = false;
    float sampleRate = 44100.0f;
    std::shared_ptr<ZnDBFile> file;
    uint64_t startFrame = 0;
    uint64_t dataOffset = 0;
    int32_t bytesPerFrame = 0;
    int32_t is16Bit = 0;
    uint32_t framesPerRead = 0;

private:
    /** Reads frames [first, first + count) of the sample into destination;
        frames outside the record (negative or past numFrames) are not read.
        Returns the frames read from `first` on before the first gap. */
    uint64_t readRun (float* destination, int64_t first, uint64_t count) const;
    /** As readRun, but every frame of the run it could not read is zero. */
    void readRunOrSilence (float* destination, int64_t first, uint64_t count) const;
    /** Blends the frames of the zone [loopEnd - 441, zoneEnd) at or after
        `position` with the frames before loopStart. */
    void applyLoopCrossfade (float* destination, uint64_t position, int64_t zoneEnd,
                             int32_t loopStart, int32_t loopEnd) const;
};
