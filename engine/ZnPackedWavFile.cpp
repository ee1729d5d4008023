/*
 * Turns a packed PCM record into interleaved floats and plays it round a crossfaded loop.
 * readHeader checks the record and fills the geometry fields that the reads rely on, so it must
 * succeed first. The public reads all go through readFramesCounted, which takes either one
 * straight run from readRun or a wrapped read built from readRunOrSilence and applyLoopCrossfade.
 * File bytes are decoded out of a per-thread scratch buffer, so reads on different threads share
 * no working memory.
 */
#include "engine/ZnPackedWavFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// "TorvellPackedWav1" and a zero byte: the mark of our compact sample records.
const std::array<uint8_t, ZnPackedWavFile::signatureSize> ZnPackedWavFile::signature {
    'T', 'o', 'r', 'v', 'e', 'l', 'l', 'P', 'a', 'c', 'k', 'e', 'd', 'W', 'a', 'v', '1', 0
};

namespace
{
// The two buffers are separate because filling fade with the frames before the loop start itself
// reads through raw. fade has room for two channels, the most readHeader accepts.
struct Scratch
{
    std::vector<uint8_t> raw = std::vector<uint8_t> (ZnPackedWavFile::scratchBytes);
    std::vector<float> fade = std::vector<float> ((size_t) ZnPackedWavFile::crossfadeFrames * 2);
};

Scratch& threadScratch()
{
    thread_local std::unique_ptr<Scratch> scratch;
    if (scratch == nullptr)
        scratch = std::make_unique<Scratch>();
    return *scratch;
}

/** pread repeated on EINTR; -1 on any other failure. */
ssize_t readAt (int fd, void* buffer, size_t bytes, uint64_t offset)
{
    ssize_t got;
    do
        got = ::pread (fd, buffer, bytes, (off_t) offset);
    while (got < 0 && errno == EINTR);
    return got;
}

// Goes on after a short read, and treats end of file (0) as failure, so a cut-off header is
// refused.
bool readExactly (int fd, void* buffer, size_t bytes, uint64_t offset)
{
    size_t done = 0;
    while (done < bytes)
    {
        const auto got = readAt (fd, static_cast<uint8_t*> (buffer) + done, bytes - done, offset + done);
        if (got <= 0)
            return false;
        done += (size_t) got;
    }
    return true;
}

uint64_t readLE64 (const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

void ZnPackedWavFile::decode16 (const uint8_t* source, float* destination, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
    {
        // The int16_t cast restores the sign: bytes 00 80 make 0x8000, which is -32768 and scales
        // to -1.0.
        const auto v = (int16_t) (uint16_t) (source[2 * i] | (source[2 * i + 1] << 8));
        destination[i] = (float) v * norm16_;
    }
}

void ZnPackedWavFile::decode24 (const uint8_t* source, float* destination, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
    {
        const uint32_t bits = (uint32_t) source[3 * i] | ((uint32_t) source[3 * i + 1] << 8)
                              | ((uint32_t) source[3 * i + 2] << 16);
        // Shifting left by 8 puts the 24-bit sign in bit 31, which is why norm24_ divides by 2^31.
        // Bytes 00 00 40 become 0x40000000, which scales to 0.5.
        destination[i] = (float) (int32_t) (bits << 8) * norm24_;
    }
}

void ZnPackedWavFile::readHeader (std::shared_ptr<ZnDBFile> dbFile, uint64_t offset, uint64_t firstFrame)
{
    isValid = false;
    file = std::move (dbFile);
    recordOffset = offset;
    startFrame = firstFrame;
    if (file == nullptr || ! file->addUser())
        return;

    const int fd = file->fd.load();
    uint8_t header[headerSize];
    struct stat info {};
    const bool readable = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
                          && readExactly (fd, header, sizeof (header), offset);
    // Released before the result is looked at, so the early returns below need no release of their
    // own.
    file->releaseUser();
    if (! readable || std::memcmp (header, signature.data(), signatureSize) != 0)
        return;

    const int channels = header[18];
    const int bytesPerSample = header[19];
    const uint64_t endPosition = readLE64 (header + 20);
    if (channels != 1 && channels != 2)
        return;
    if (bytesPerSample != 2 && bytesPerSample != 3)
        return;
    // An end equal to startFrame passes and gives a valid sample of 0 frames, from which nothing
    // is read.
    if (endPosition == 0 || endPosition < startFrame)
        return;
    if (std::memcmp (header + 28, "boom", 4) != 0)
        return;

    // Every frame the record claims must lie inside the file.
    const uint64_t fileSize = (uint64_t) info.st_size;
    // Dividing the space left, instead of multiplying the claimed count, keeps a huge count from
    // overflowing the check. With offset 0, a 1032-byte file and 4-byte frames, at most (1032 - 0
    // - 32) / 4 = 250 frames pass.
    const uint64_t frameBytes = (uint64_t) (channels * bytesPerSample);
    if (offset > fileSize || fileSize - offset < headerSize
        || endPosition > (fileSize - offset - headerSize) / frameBytes)
        return;

    numChannels = channels;
    is16Bit = bytesPerSample == 2 ? 1 : 0;
    bytesPerFrame = (int32_t) frameBytes;
    numFrames = endPosition - startFrame;
    dataOffset = headerSize + startFrame * frameBytes;
    // Whole frames per scratch fill: 262272 / 6 = 43712 for 24-bit stereo.
    framesPerRead = scratchBytes / (uint32_t) bytesPerFrame;
    isValid = true;
}

uint64_t ZnPackedWavFile::readRun (float* destination, int64_t first, uint64_t count) const
{
    if (first < 0 || (uint64_t) first >= numFrames || file == nullptr)
        return 0;
    count = std::min (count, numFrames - (uint64_t) first);
    const int fd = file->fd.load();
    if (fd < 0)
        return 0;

    auto& scratch = threadScratch();
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t n = std::min<uint64_t> (count - done, framesPerRead);
        const uint64_t byte = recordOffset + dataOffset + ((uint64_t) first + done) * (uint64_t) bytesPerFrame;
        const auto got = readAt (fd, scratch.raw.data(), (size_t) (n * (uint64_t) bytesPerFrame), byte);
        if (got <= 0)
            break;   // a file shorter than its records claim ends the run
        // Only whole frames count. If a read stops inside a frame, the odd bytes are dropped and
        // the next turn asks for that frame from its first byte. A read without one whole frame
        // ends the run, as it would otherwise repeat for ever.
        const uint64_t frames = (uint64_t) got / (uint64_t) bytesPerFrame;
        if (frames == 0)
            break;
        const size_t samples = (size_t) (frames * (uint64_t) numChannels);
        float* out = destination + done * (uint64_t) numChannels;
        if (is16Bit != 0)
            decode16 (scratch.raw.data(), out, samples);
        else
            decode24 (scratch.raw.data(), out, samples);
        done += frames;
    }
    return done;
}

void ZnPackedWavFile::readRunOrSilence (float* destination, int64_t first, uint64_t count) const
{
    uint64_t lead = 0;   // frames before the sample's frame 0
    if (first < 0)
    {
        // With first = -100 and count = 441, 100 frames are silent and 341 are read from frame 0.
        // If the whole run lies before frame 0, lead equals count and readRun is asked for
        // nothing.
        lead = std::min<uint64_t> (count, (uint64_t) (-first));
        std::fill (destination, destination + lead * (uint64_t) numChannels, 0.0f);
    }
    const uint64_t got = readRun (destination + lead * (uint64_t) numChannels, first + (int64_t) lead, count - lead);
    std::fill (destination + (lead + got) * (uint64_t) numChannels, destination + count * (uint64_t) numChannels, 0.0f);
}

void ZnPackedWavFile::applyLoopCrossfade (float* destination, uint64_t position, int64_t zoneEnd,
                                          int32_t loopStart, int32_t loopEnd) const
{
    auto& scratch = threadScratch();
    float* source = scratch.fade.data();
    // When loopStart is below 441, the part before frame 0 comes back as silence.
    readRunOrSilence (source, (int64_t) loopStart - crossfadeFrames, crossfadeFrames);

    const int64_t zoneStart = (int64_t) loopEnd - crossfadeFrames;
    // destination begins at position, so earlier zone frames are skipped, but k still counts from
    // the zone's start. This keeps the ramp in step when the zone is split over several reads.
    for (int64_t u = std::max<int64_t> (zoneStart, (int64_t) position); u < zoneEnd; ++u)
    {
        const int64_t k = u - zoneStart;
        // k and loopEnd - u add up to 441, so the weights sum to 1. At k = 0 the frame is
        // unchanged; at k = 440 it is 440/441 the frame just before loopStart, which leads into
        // loopStart.
        const float fadeIn = (float) k / 441.0f;
        const float fadeOut = (float) ((int64_t) loopEnd - u) / 441.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            float& frame = destination[(uint64_t) (u - (int64_t) position) * (uint64_t) numChannels + (uint64_t) c];
            frame = frame * fadeOut + source[k * numChannels + c] * fadeIn;
        }
    }
}

uint64_t ZnPackedWavFile::readFrames (float* destination, uint64_t position, uint64_t frameCount,
                                      int32_t loopMode, int32_t loopStart, int32_t loopEnd, bool loopFlag) const
{
    uint64_t written = 0;
    return readFramesCounted (destination, position, frameCount, loopMode, loopStart, loopEnd, loopFlag, written);
}

uint64_t ZnPackedWavFile::readFramesFilled (float* destination, uint64_t position, uint64_t frameCount,
                                            int32_t loopMode, int32_t loopStart, int32_t loopEnd, bool loopFlag) const
{
    uint64_t written = 0;
    const auto next = readFramesCounted (destination, position, frameCount, loopMode, loopStart, loopEnd, loopFlag, written);
    // numChannels is 0 until a header has passed; one float per frame is cleared then.
    const auto channels = (uint64_t) std::max (numChannels, 1);
    std::fill (destination + written * channels, destination + frameCount * channels, 0.0f);
    return next;
}

uint64_t ZnPackedWavFile::readFramesCounted (float* destination, uint64_t position, uint64_t frameCount, int32_t loopMode,
                                             int32_t loopStart, int32_t loopEnd, bool loopFlag, uint64_t& written) const
{
    written = 0;
    if (! isValid || position >= numFrames || frameCount == 0)
        return position;

    // A loop is honoured only when it lies forwards from frame 0.
    const bool hasLoop = loopMode != 0 && loopStart >= 0 && loopStart < loopEnd;
    // Mode 1 wraps only while loopFlag is set and otherwise plays on past loopEnd; other nonzero
    // modes wrap regardless. The comparison is strict, so a read ending exactly at loopEnd takes
    // the straight path below.
    const bool wraps = hasLoop && position + frameCount > (uint64_t) (int64_t) loopEnd
                       && (loopMode != 1 || loopFlag);
    if (wraps)
    {
        const int64_t q = (int64_t) loopEnd - (int64_t) position;
        if (q > 0)
        {
            readRunOrSilence (destination, (int64_t) position, (uint64_t) q);
            applyLoopCrossfade (destination, position, loopEnd, loopStart, loopEnd);
        }
        // A read that starts at or past the loop end jumps to the loop start.
        const uint64_t before = q > 0 ? (uint64_t) q : 0;
        // For a loop from 1000 to 3000, position 2500 and 5000 frames, 500 frames reach the loop
        // end and rest is 4500. Two passes of 2000 leave 500, copied from the first pass, and the
        // result is 1500.
        uint64_t rest = frameCount - before;
        float* out = destination + before * (uint64_t) numChannels;
        // A read longer than the loop goes round it as often as it needs,
        // each whole pass crossfaded at its end like the first. The passes
        // are alike: the first is read from the file and the others copy
        // it, so a short loop costs what the read delivers, not a file read
        // and a crossfade's read per pass.
        const auto loopLength = (uint64_t) ((int64_t) loopEnd - (int64_t) loopStart);
        const auto passFloats = loopLength * (uint64_t) numChannels;
        const float* firstPass = nullptr;
        while (rest > loopLength)
        {
            if (firstPass == nullptr)
            {
                readRunOrSilence (out, loopStart, loopLength);
                applyLoopCrossfade (out, (uint64_t) loopStart, loopEnd, loopStart, loopEnd);
                firstPass = out;
            }
            else
                std::copy (firstPass, firstPass + passFloats, out);
            out += passFloats;
            rest -= loopLength;
        }
        // The last part is the start of a pass, crossfaded where it reaches
        // into the crossfade as a whole pass is: the next read goes on from
        // inside the crossfade, and a part left unfaded would jump there.
        if (firstPass != nullptr)
            std::copy (firstPass, firstPass + rest * (uint64_t) numChannels, out);
        else
        {
            readRunOrSilence (out, loopStart, rest);
            applyLoopCrossfade (out, (uint64_t) loopStart, (int64_t) loopStart + (int64_t) rest, loopStart, loopEnd);
        }
        written = frameCount;
        return (uint64_t) loopStart + rest;
    }

    const uint64_t got = readRun (destination, (int64_t) position, std::min (frameCount, numFrames - position));
    written = got;
    const uint64_t next = position + got;
    // Having not wrapped, such a read ends at or before loopEnd, so next can serve as the zone
    // end. With loopEnd 3000, 300 frames from 2400 give next = 2700, past 2559, and frames 2559 to
    // 2699 are blended.
    if (hasLoop && loopMode == 1 && loopFlag && loopEnd >= crossfadeFrames
        && next > (uint64_t) (loopEnd - crossfadeFrames))
    {
        applyLoopCrossfade (destination, position, (int64_t) next, loopStart, loopEnd);
        return next == (uint64_t) loopEnd ? (uint64_t) loopStart : next;
    }
    return next;
}
