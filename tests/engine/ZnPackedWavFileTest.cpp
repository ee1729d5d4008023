/*
 * Checks the reading of sample records packed into one file: header validation, decoding, looping
 * with a 441-frame crossfade, and limits at the end of a record or file. Most tests read a ramp,
 * so a wrong position shows up as a wrong value, and compare it with values worked out separately
 * by two small helpers. Each read returns the position where the next one should go on, which
 * after a wrap is no longer start plus count. Destinations are prefilled with markers, so a write
 * past the requested count is noticed.
 */
#include "SampleDbFixture.h"
#include "engine/ZnPackedWavFile.h"
#include "engine/ZnSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace
{
// Holds one use of the file for its lifetime, so the descriptor is available to the reads; the
// destructor gives that use back. The header is read before the use is taken.
struct Reader
{
    std::shared_ptr<ZnDBFile> file;
    ZnPackedWavFile wav;

    Reader (const juce::File& f, uint64_t offset = 0, uint64_t cue = 0)
        : file (std::make_shared<ZnDBFile> ("db", f.getFileName().toStdString(), f.getFullPathName().toStdString()))
    {
        wav.readHeader (file, offset, cue);
        file->addUser();
    }
    ~Reader() { file->releaseUser(); }
};

// Scales with the reader's own factor, so frames outside a crossfade can be compared for exact
// equality.
float ramp (int64_t frame) { return (float) SampleDbFixture::rampValue (frame) * ZnPackedWavFile::norm16_; }

/** The crossfaded value of frame u of a zone ending at the loop end. */
float blended (int64_t u, int32_t loopStart, int32_t loopEnd)
{
    // k counts frames into the zone. For a loop from 2000 to 10000, frame 9900 has k = 341: it
    // keeps 100/441 of itself and takes 341/441 of frame 1900.
    const int64_t k = u - (loopEnd - 441);
    // The source runs up to the frame just before the loop start. Where it would fall before frame
    // 0 it counts as silence.
    const float source = loopStart - 441 + k >= 0 ? ramp (loopStart - 441 + k) : 0.0f;
    return ramp (u) * ((float) (loopEnd - u) / 441.0f) + source * ((float) k / 441.0f);
}
} // namespace

TEST (ZnPackedWavFile, RejectsBadHeaders)
{
    SampleDbFixture fx;
    struct Case { const char* what; SampleDbFixture::Record record; uint64_t cue; bool valid; uint64_t frames; };
    auto rec = [] (int ch, int bps, uint64_t end, std::string tag = "boom", bool badSig = false, int frames = 100)
    {
        SampleDbFixture::Record r;
        r.channels = ch;
        r.bytesPerSample = bps;
        r.endPosition = end;
        r.tag = tag;
        r.badSignature = badSig;
        // At least one channel's worth of data is stored even for a channel count of 0, so that
        // case differs from the valid one in its header and not by an empty record.
        r.pcm.assign ((size_t) (frames * std::max (1, ch)), 1);
        return r;
    };
    // The expected length is end minus cue: 100 - 10 = 90 in the last row. An end equal to the cue
    // is a valid record of no frames, while an end below it is refused. An end of 101 over 100
    // stored frames is refused too.
    const Case cases[] {
        { "valid", rec (1, 2, 100), 0, true, 100 },
        { "channels 0", rec (0, 2, 100), 0, false, 0 },
        { "channels 3", rec (3, 2, 100), 0, false, 0 },
        { "bytes 1", rec (1, 1, 100), 0, false, 0 },
        { "bytes 4", rec (1, 4, 100), 0, false, 0 },
        { "end 0 but frames", [&] { auto r = rec (1, 2, 0, "boom", false, 0); return r; }(), 0, false, 0 },
        { "end below cue", rec (1, 2, 100), 101, false, 0 },
        { "end equal to cue", rec (1, 2, 100), 100, true, 0 },
        { "tag", rec (1, 2, 100, "bool"), 0, false, 0 },
        { "signature", rec (1, 2, 100, "boom", true), 0, false, 0 },
        { "record past the end of its file", rec (1, 2, 101), 0, false, 0 },
        { "24-bit stereo", rec (2, 3, 100), 10, true, 90 },
    };
    for (const auto& c : cases)
    {
        const auto file = fx.folder().getChildFile ("h.zcf");
        fx.writeCompactFile ("h.zcf", { c.record });
        // Created anew for each case, so its use of the file is released before the next case
        // rewrites the same name.
        Reader r (file, 0, c.cue);
        EXPECT_EQ (r.wav.isValid, c.valid) << c.what;
        if (c.valid)
        {
            EXPECT_EQ (r.wav.numFrames, c.frames) << c.what;
            float buffer[8] {};
            // A read that starts at the end returns its start position unchanged.
            EXPECT_EQ (r.wav.readFrames (buffer, c.frames, 2, 0, 0, 0, false), c.frames) << c.what;
        }
    }
    // No file at all.
    Reader missing (fx.folder().getChildFile ("none.zcf"));
    EXPECT_FALSE (missing.wav.isValid);
}

TEST (ZnPackedWavFile, DecodesExtremes)
{
    // Samples are stored low byte first: 00 80 is -32768 and FF 7F is 32767. Dividing by 32768
    // makes the lowest value exactly -1 and keeps the highest just below 1. The 24-bit pair does
    // the same with 8388608.
    const uint8_t s16[] { 0x00, 0x80, 0xFF, 0x7F };
    const uint8_t s24[] { 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F };
    float out[2];
    ZnPackedWavFile::decode16 (s16, out, 2);
    EXPECT_EQ (out[0], -1.0f);
    EXPECT_EQ (out[1], 0.999969482421875f);
    ZnPackedWavFile::decode24 (s24, out, 2);
    EXPECT_EQ (out[0], -1.0f);
    EXPECT_EQ (out[1], 8388607.0f / 8388608.0f);
}

class PackedLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto second = SampleDbFixture::ramp16 (100);
        for (auto& v : second.pcm)
            v = 30000;   // a neighbour record that must never leak into reads
        offsets = fx.writeCompactFile ("loop.zcf", { SampleDbFixture::ramp16 (12000), second });
        reader = std::make_unique<Reader> (fx.folder().getChildFile ("loop.zcf"), offsets[0]);
        ASSERT_TRUE (reader->wav.isValid);
        // -9 lies outside the decoded range of -1 to 1, so it marks frames that were not written.
        buffer.assign (400, -9.0f);
    }

    // Returns the next position and leaves the frames in the shared buffer. The count must stay
    // within the 400 frames allocated there.
    uint64_t read (uint64_t from, uint64_t count, int mode, int32_t start, int32_t end, bool flag)
    {
        return reader->wav.readFrames (buffer.data(), from, count, mode, start, end, flag);
    }

    SampleDbFixture fx;
    std::vector<uint64_t> offsets;
    std::unique_ptr<Reader> reader;
    std::vector<float> buffer;
};

TEST_F (PackedLoopTest, WrapWithFlagBlendsTheZoneAndContinuesAtTheLoopStart)
{
    // Frames 9900 to 9999 fill the first 100 places and 2000 to 2199 the rest, so the next
    // position is 2200. The last blended frame takes 440/441 of frame 1999, which leads smoothly
    // into frame 2000.
    EXPECT_EQ (read (9900, 300, 1, 2000, 10000, true), 2200u);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR (buffer[(size_t) i], blended (9900 + i, 2000, 10000), 1.0e-6f) << i;
    for (int i = 100; i < 300; ++i)
        EXPECT_EQ (buffer[(size_t) i], ramp (2000 + i - 100)) << i;
    EXPECT_EQ (buffer[300], -9.0f);
}

TEST_F (PackedLoopTest, LoopModesAndFlag)
{
    // blendedFrom is the first index in the destination expected to be crossfaded; -1 means none
    // is. With the zone starting at 10000 - 441 = 9559, a read from 9500 blends from index 59.
    struct Case { uint64_t from, count; int mode; bool flag; uint64_t next; int blendedFrom; };
    const Case cases[] {
        { 9900, 300, 1, false, 10200, -1 },   // flag clear: straight through
        { 9900, 300, 0, true, 10200, -1 },    // mode 0 never wraps
        { 9900, 300, 2, false, 2200, 0 },     // other modes wrap whatever the flag
        { 9500, 100, 1, true, 9600, 59 },     // ends inside the zone: its last 41 frames blend
        { 9500, 100, 2, true, 9600, -1 },     // mode 2 does not blend without a wrap
        { 9900, 100, 1, true, 2000, 0 },      // ends exactly at the loop end
    };
    for (const auto& c : cases)
    {
        buffer.assign (400, -9.0f);
        EXPECT_EQ (read (c.from, c.count, c.mode, 2000, 10000, c.flag), c.next) << c.from << " mode " << c.mode;
        // Compares just the part before the loop end; the returned position shows whether the read
        // wrapped.
        for (int i = 0; i < (int) std::min<uint64_t> (c.count, 10000 - c.from); ++i)
        {
            const auto u = (int64_t) c.from + i;
            const float expected = (c.blendedFrom >= 0 && i >= c.blendedFrom) ? blended (u, 2000, 10000) : ramp (u);
            ASSERT_NEAR (buffer[(size_t) i], expected, 1.0e-6f) << "frame " << u << " mode " << c.mode;
        }
    }
}

TEST_F (PackedLoopTest, ReadsLongerThanTheLoopRepeatItsCrossfadedPass)
{
    // Up to the loop end (crossfaded in its zone), whole passes crossfaded
    // at their end, then the start of a pass, crossfaded where it reaches
    // the zone as a whole pass is.
    struct Case { uint64_t from, count; int32_t start, end; const char* what; };
    // These reads reach the loop end more than once, or start past it, so a single wrap would not
    // fill the destination.
    const Case cases[] {
        { 64, 300, 64, 65, "a one-frame loop" },
        { 0, 1000, 100, 300, "a loop shorter than the crossfade" },
        { 1900, 2400, 1000, 2000, "the rest before the last pass's crossfade" },
        { 1900, 3000, 1000, 2000, "the rest into the last pass's crossfade" },
        { 2500, 2100, 1000, 2000, "starting past the loop end" },
    };
    for (const auto& c : cases)
    {
        // The extra element is a guard just behind the last requested frame.
        std::vector<float> out (c.count + 1, -9.0f);
        const auto next = reader->wav.readFrames (out.data(), c.from, c.count, 1, c.start, c.end, true);
        const auto length = (uint64_t) (c.end - c.start);
        // Frames still to play before the first wrap; none when the read starts at or past the
        // loop end.
        const uint64_t before = c.from < (uint64_t) c.end ? (uint64_t) c.end - c.from : 0;
        // The -1 keeps the rest between 1 and a full pass, never 0. Reading 2400 frames from 1900
        // in the loop 1000 to 2000 leaves 2300 after the first 100: two passes and a rest of 300,
        // so the next position is 1300. The one-frame loop gives 298 passes and a rest of 1,
        // ending at 65, the loop end itself.
        const uint64_t passes = (c.count - before - 1) / length;
        const uint64_t rest = c.count - before - passes * length;
        EXPECT_EQ (next, (uint64_t) c.start + rest) << c.what;
        // For a loop shorter than 441 frames the zone begins before the loop start, so the frames
        // leading up to the loop are blended as well. With a loop from 100 to 300 it would begin
        // at -141, which takes in frame 0.
        const auto faded = [&] (int64_t u) { return u >= c.end - 441 ? blended (u, c.start, c.end) : ramp (u); };
        for (uint64_t i = 0; i < c.count; ++i)
        {
            float expected = 0.0f;
            if (i < before)
                expected = faded ((int64_t) (c.from + i));
            else if (const auto k = i - before; k < passes * length)
                expected = faded (c.start + (int64_t) (k % length));
            else
                expected = faded (c.start + (int64_t) (k - passes * length));
            ASSERT_NEAR (out[(size_t) i], expected, 1.0e-6f) << c.what << ", frame " << i;
        }
        EXPECT_EQ (out[c.count], -9.0f) << c.what;
    }
}

TEST_F (PackedLoopTest, AStreamReadInPiecesIsTheStreamReadAtOnce)
{
    // A streaming voice reads a looped sample a half at a time, each read
    // going on where the last one ended: wherever a piece ends (inside a
    // pass's crossfade too), the pieces are what one long read gives.
    struct Case { int32_t start, end; uint64_t piece; const char* what; };
    // The piece lengths put the joins at different points of a pass. In the fourth row 1024 is
    // four passes of 256, so the joins keep falling at the same point.
    const Case cases[] {
        { 1000, 2000, 1024, "pieces longer than the loop" },
        { 1000, 2000, 700, "pieces shorter than the loop" },
        { 1000, 2000, 250, "pieces that end in every part of a pass" },
        { 1000, 1256, 1024, "a loop that goes into the piece a whole number of times" },
        { 100, 300, 512, "a loop shorter than the crossfade" },
    };
    constexpr uint64_t total = 12000;
    for (const auto& c : cases)
    {
        std::vector<float> once (total, -9.0f), pieces (total, -9.0f);
        reader->wav.readFrames (once.data(), 0, total, 1, c.start, c.end, true);
        uint64_t position = 0;
        for (uint64_t done = 0; done < total; done += c.piece)
        {
            // The position jumps back at each wrap, so the number of frames delivered cannot be
            // worked out from it and is reported separately.
            uint64_t written = 0;
            // Continues from the position the previous piece returned; the last piece is cut to
            // what is left of the total.
            position = reader->wav.readFramesCounted (pieces.data() + done, position, std::min (c.piece, total - done), 1,
                                                      c.start, c.end, true, written);
            ASSERT_EQ (written, std::min (c.piece, total - done)) << c.what << ", piece at " << done;
        }
        for (uint64_t i = 0; i < total; ++i)
            ASSERT_NEAR (pieces[(size_t) i], once[(size_t) i], 1.0e-6f) << c.what << ", frame " << i;
    }
}

TEST_F (PackedLoopTest, ReadsStopAtTheRecordEnd)
{
    // 50 frames remain from 11950, so the read stops at 12000 and does not run on into the
    // neighbour record.
    EXPECT_EQ (read (11950, 100, 0, 0, 0, false), 12000u);
    EXPECT_EQ (buffer[49], ramp (11999));
    EXPECT_EQ (buffer[50], -9.0f);   // the rest of the destination is untouched
    EXPECT_EQ (read (12000, 10, 0, 0, 0, false), 12000u);
}

TEST_F (PackedLoopTest, BrokenLoopsStayInsideTheRecordAndTheDestination)
{
    // Starting at or past the loop end jumps to the loop start; never more than frameCount frames.
    EXPECT_EQ (read (10500, 100, 2, 2000, 10000, false), 2100u);
    // 100 frames from the loop start give 2100; nothing from position 10500 is played first.
    EXPECT_EQ (buffer[0], ramp (2000));
    EXPECT_EQ (buffer[100], -9.0f);

    // A loop end past the record: the missing frames are silence, never the next record.
    buffer.assign (400, -9.0f);
    // 110 frames lead up to the loop end, of which 10 exist. The remaining 90 come from the loop
    // start, hence 3090.
    EXPECT_EQ (read (11990, 200, 2, 3000, 12100, false), 3090u);
    // The missing frames still carry the crossfade's other source, so they need not be zero. The
    // neighbour's 30000 would read as about 0.92, well above the bound.
    for (int i = 10; i < 110; ++i)
        EXPECT_LT (std::abs (buffer[(size_t) i]), 0.5f) << i;
    EXPECT_EQ (buffer[110], ramp (3000));
    EXPECT_EQ (buffer[200], -9.0f);

    // A loop start closer than 441 frames to frame 0: the missing source is silence.
    buffer.assign (400, -9.0f);
    // 20 frames reach the loop end at 5000 and 20 more follow from 100, so the next position is
    // 120.
    EXPECT_EQ (read (4980, 40, 2, 100, 5000, false), 120u);
    EXPECT_NEAR (buffer[0], blended (4980, 100, 5000), 1.0e-6f);
}

TEST_F (PackedLoopTest, AFileShorterThanItsRecordEndsTheRead)
{
    const auto path = fx.folder().getChildFile ("loop.zcf").getFullPathName();
    // Cuts the file after its header was accepted, leaving 1000 16-bit frames behind the first 32
    // bytes, so the reader still believes in 12000 frames.
    ASSERT_EQ (::truncate (path.toRawUTF8(), 32 + 1000 * 2), 0);
    EXPECT_EQ (read (0, 300, 0, 0, 0, false), 300u);
    EXPECT_EQ (read (2000, 300, 0, 0, 0, false), 2000u);                 // nothing there: nothing read
    // Neither 9900 nor 2000 is left on disk, yet the position moves on as in a full file: 100
    // frames to the loop end, then 200 from 2000.
    EXPECT_EQ (read (9900, 300, 2, 2000, 10000, false), 2200u);          // a wrap returns without spinning
}

TEST (ZnPackedWavFile, OneDescriptorForAllUsersOfAFile)
{
    SampleDbFixture fx;
    const auto offsets = fx.writeCompactFile ("two.zcf", { SampleDbFixture::ramp16 (10), SampleDbFixture::ramp16 (10) });
    const auto path = fx.folder().getChildFile ("two.zcf").getFullPathName().toStdString();
    // Both samples share this one object, and with it the descriptor and the use count. Reading
    // their headers leaves it closed.
    auto file = std::make_shared<ZnDBFile> ("db", "two.zcf", path);
    ZnSample a, b;
    a.wavFile.readHeader (file, offsets[0], 0);
    b.wavFile.readHeader (file, offsets[1], 0);
    ASSERT_TRUE (a.wavFile.isValid && b.wavFile.isValid);
    EXPECT_FALSE (file->isOpen);

    a.openFileIfNeeded();
    // Kept to show that the second user joins the open descriptor and does not open the file
    // again.
    const int fd = file->fd;
    b.openFileIfNeeded();
    EXPECT_EQ (file->useCount, 2);
    EXPECT_EQ (file->fd, fd);
    a.closeFileIfNeeded();
    EXPECT_TRUE (file->isOpen);
    EXPECT_EQ (file->useCount, 1);
    // The last user leaving closes the file and sets the descriptor to -1.
    b.closeFileIfNeeded();
    EXPECT_FALSE (file->isOpen);
    EXPECT_EQ (file->fd, -1);
    b.closeFileIfNeeded();   // releasing a closed file changes nothing
    EXPECT_EQ (file->useCount, 0);
}

TEST_F (PackedLoopTest, AFilledReadEqualsAReadIntoSilence)
{
    // readFramesFilled into memory that holds anything must give exactly
    // what readFrames gives into a cleared destination, on every path.
    struct Case { uint64_t from, count; int mode; int32_t start, end; bool flag; const char* what; };
    const Case cases[] {
        { 100, 300, 0, 0, 0, false, "inside the record" },
        { 11950, 100, 0, 0, 0, false, "past the record end" },
        { 12000, 10, 0, 0, 0, false, "starting at the record end" },
        { 9500, 100, 1, 2000, 10000, true, "ending inside the crossfade zone" },
        { 9900, 300, 1, 2000, 10000, true, "a wrap" },
        { 9900, 100, 1, 2000, 10000, true, "ending at the loop end" },
        { 9990, 390, 2, 9900, 10000, false, "longer than the loop" },
        { 11990, 200, 2, 3000, 12100, false, "a loop end past the record" },
        { 0, 0, 0, 0, 0, false, "nothing asked" },
    };
    for (const auto& c : cases)
    {
        // readFrames leaves frames it cannot supply untouched, so the zeros put here stand for the
        // silence that the filled read has to write itself.
        std::vector<float> cleared (400, 0.0f);
        const auto expected = reader->wav.readFrames (cleared.data(), c.from, c.count, c.mode, c.start, c.end, c.flag);
        // NaN compares unequal to everything, so a single frame left unwritten makes the
        // comparison fail.
        std::vector<float> garbage (400, std::numeric_limits<float>::quiet_NaN());
        // Needs a count below 400; the longest case asks for 390.
        garbage[c.count] = -9.0f;   // the frame after the read stays untouched
        EXPECT_EQ (reader->wav.readFramesFilled (garbage.data(), c.from, c.count, c.mode, c.start, c.end, c.flag), expected) << c.what;
        EXPECT_TRUE (std::equal (cleared.begin(), cleared.begin() + (ptrdiff_t) c.count, garbage.begin())) << c.what;
        EXPECT_EQ (garbage[c.count], -9.0f) << c.what;
    }

    // An invalid reader writes silence over the whole destination.
    ZnPackedWavFile invalid;
    std::vector<float> garbage (10, 5.0f);
    // A reader without a header returns the given position, 3, while still clearing all 10 frames.
    EXPECT_EQ (invalid.readFramesFilled (garbage.data(), 3, 10, 0, 0, 0, false), 3u);
    EXPECT_EQ (garbage, std::vector<float> (10, 0.0f));
}
