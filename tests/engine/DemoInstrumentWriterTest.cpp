#include "TestSupport.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
std::map<juce::String, juce::MemoryBlock> contents (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        f.loadFileAsData (files[f.getFileName()]);
    return files;
}

/** The small instrument and the full one at a few notes (every group). */
std::vector<DemoInstrumentWriter::Options> smallAndAFewNotes()
{
    DemoInstrumentWriter::Options small, full;
    small.small = true;
    full.onlyNotes = { 35, 45, 57, 69, 88 };
    return { small, full };
}

/** Every record an instrument written with options holds, with its PCM;
    empty (and a failure) when it cannot be written. */
std::vector<DemoSampleRecord> recordsWithPcm (DemoInstrumentWriter::Options options)
{
    ScopedTempDir dir;
    options.keepPcm = true;
    DemoInstrumentWriter writer (options);
    EXPECT_EQ (writer.write (dir.get()), juce::String());
    return writer.records();
}
} // namespace

TEST (DemoInstrumentWriter, TheSeedDecidesEveryByte)
{
    ScopedTempDir a, b, c;
    DemoInstrumentWriter::Options options;
    options.small = true;
    options.seed = 3;
    ASSERT_EQ (DemoInstrumentWriter (options).write (a.get()), juce::String());
    ASSERT_EQ (DemoInstrumentWriter (options).write (b.get()), juce::String());
    options.seed = 4;
    ASSERT_EQ (DemoInstrumentWriter (options).write (c.get()), juce::String());
    const auto first = contents (a.get());
    EXPECT_TRUE (first.count ("QELFg_DBConfig.cf") == 1 && first.count ("QELFgVaz1_DBConfig.cf") == 1);
    EXPECT_EQ (first, contents (b.get()));
    EXPECT_NE (first, contents (c.get()));
}

TEST (DemoInstrumentWriter, CoversEveryGroupTheControlModuleAsksFor)
{
    std::set<int> ids;
    for (const auto& g : DemoInstrumentWriter::mainPlan (false))
    {
        EXPECT_TRUE (ids.insert (g.groupId).second) << "group " << g.groupId << " twice";
        EXPECT_FALSE (g.notes.empty());
    }
    for (int id = 0; id <= 80; ++id)
        EXPECT_EQ (ids.count (id), 1u) << id;
    EXPECT_NEAR (DemoInstrumentWriter::frequencyOfNote (40), 41.2034, 1.0e-3);
    EXPECT_DOUBLE_EQ (DemoInstrumentWriter::frequencyOfNote (81), 440.0);
}

// Every loop lies in the steady tail of its recording and spans whole
// periods: the frames a wrap joins (with the player's crossfade before the
// loop end) repeat those before the loop start, so a wrap changes nothing.
// The small instrument, and the full one at a few notes (every group,
// legato notes included).
TEST (DemoInstrumentWriter, LoopsRepeatASteadyTail)
{
    for (const auto& options : smallAndAFewNotes())
    {
        int looped = 0;
        for (const auto& r : recordsWithPcm (options))
        {
            if (! r.looped)
                continue;
            ++looped;
            const int64_t length = r.loopEnd - r.loopStart;
            const int32_t lsb = r.bytesPerSample == 2 ? 1 : 256;   // one 16-bit step
            ASSERT_GE (r.loopStart - 441, 0) << r.groupName;
            for (int64_t i = r.loopStart - 441; i + length <= r.loopEnd; ++i)
                for (int c = 0; c < r.channels; ++c)
                {
                    const auto a = r.pcm[(size_t) (i * r.channels + c)];
                    const auto b = r.pcm[(size_t) ((i + length) * r.channels + c)];
                    ASSERT_LE (std::abs (a - b), lsb) << r.groupName << " note " << r.rootNote << " frame " << i;
                }
        }
        EXPECT_GT (looped, 0);
    }
}

// The plug-in plays every group at a sustain level of its own (0 dB by
// default) from 35 ms into a recording, so a held note falls only as far as
// its recording does before the loop: at least 24 dB from the loudest 50 ms
// there, in every looped group (sustained and accented notes, harmonics and
// the legato notes, which a key holds as long as a plucked one; both
// layers).
TEST (DemoInstrumentWriter, LoopedRecordingsFallBeforeTheirLoop)
{
    ScopedTempDir dir;
    DemoInstrumentWriter::Options options;
    options.keepPcm = true;
    options.onlyNotes = { 35, 45, 57, 69, 88 };
    DemoInstrumentWriter writer (options);
    ASSERT_EQ (writer.write (dir.get()), juce::String());
    const auto levelDb = [] (const DemoSampleRecord& r, int64_t from, int64_t length)
    {
        double sum = 0.0;
        for (int64_t i = from * r.channels; i < (from + length) * r.channels; ++i)
            sum += (double) r.pcm[(size_t) i] * r.pcm[(size_t) i];
        return 10.0 * std::log10 (sum / (double) (length * r.channels) + 1.0e-30);
    };
    std::set<int> groups;
    for (const auto& r : writer.records())
    {
        if (! r.looped)
            continue;
        groups.insert (r.groupId);
        const int64_t window = 2205, start = 1544;   // 50 ms, 35 ms
        double loudest = -1000.0;
        for (int64_t from = start; from + window <= r.loopStart; from += window / 5)
            loudest = std::max (loudest, levelDb (r, from, window));
        EXPECT_GE (loudest - levelDb (r, r.loopStart, r.loopEnd - r.loopStart), 24.0)
            << r.dbName << " " << r.groupName << " note " << r.rootNote << " layer " << r.velLayer;
    }
    EXPECT_EQ (groups, (std::set<int> { 17, 18, 19, 20, 21, 22, 23, 24, 29, 30, 31, 32, 33, 34, 35, 36, 37, 46, 47,
                                        48, 49, 72, 73, 74, 75, 76, 77, 78, 79, 80 }));
}

// A complement recording is the DI take of the main recording at the same
// coordinates: one pluck heard by the pickup and, microphoneLatencyFrames
// later, by the body microphone. Lined up by that latency the two agree
// closely (only the body's and the pickup's colours differ).
TEST (DemoInstrumentWriter, AComplementIsTheDiTakeOfTheSamePluck)
{
    ScopedTempDir dir;
    DemoInstrumentWriter::Options options;
    options.small = true;
    options.keepPcm = true;
    DemoInstrumentWriter writer (options);
    ASSERT_EQ (writer.write (dir.get()), juce::String());
    // Normalised correlation of the main recording's first channel, `lag`
    // frames later, with the complement, over the frames both hold.
    const auto correlation = [] (const DemoSampleRecord& main, const DemoSampleRecord& di, int lag)
    {
        double both = 0.0, m2 = 0.0, d2 = 0.0;
        for (uint64_t i = 0; i + (uint64_t) lag < std::min (main.numFrames, di.numFrames); ++i)
        {
            const double m = main.pcm[(size_t) ((i + (uint64_t) lag) * (uint64_t) main.channels)], d = di.pcm[(size_t) i];
            both += m * d;
            m2 += m * m;
            d2 += d * d;
        }
        return both / std::sqrt (m2 * d2 + 1.0e-30);
    };
    int pairs = 0;
    for (const auto& di : writer.records())
    {
        if (di.dbName != "QELFgVaz1")
            continue;
        for (const auto& main : writer.records())
            if (main.dbName == "QELFg" && main.groupId == di.groupId && main.rootNote == di.rootNote
                && main.velLayer == di.velLayer && main.cycle == di.cycle)
            {
                SCOPED_TRACE (di.groupName + " note " + std::to_string (di.rootNote) + " layer " + std::to_string (di.velLayer)
                              + " cycle " + std::to_string (di.cycle));
                ++pairs;
                const double lined = correlation (main, di, PluckSynth::microphoneLatencyFrames);
                EXPECT_GT (lined, 0.8);
                EXPECT_LT (correlation (main, di, 0), lined) << "the microphone hears the pluck later";
            }
    }
    EXPECT_GT (pairs, 0);
}

// The ambience channel of a sustained note is the room's own take: heard
// later than the body (nothing in its first 10 ms), and uncorrelated with the
// body at zero lag (the plug-in mixes it as the side of a mid/side pair, so a
// part in phase with the body would lean a centred note to one side). The
// small instrument and the full one at a few notes, both layers.
TEST (DemoInstrumentWriter, TheAmbienceIsARoomTakeOfItsOwn)
{
    for (const auto& options : smallAndAFewNotes())
    {
        int checked = 0;
        for (const auto& r : recordsWithPcm (options))
        {
            if (r.channels != 2 || r.groupName.rfind ("Sustain", 0) != 0)
                continue;
            SCOPED_TRACE (r.groupName + " note " + std::to_string (r.rootNote) + " layer " + std::to_string (r.velLayer));
            ++checked;
            double both = 0.0, b2 = 0.0, a2 = 0.0, early = 0.0;
            for (uint64_t i = 0; i < r.numFrames; ++i)
            {
                const double body = r.pcm[(size_t) (2 * i)], room = r.pcm[(size_t) (2 * i + 1)];
                both += body * room;
                b2 += body * body;
                a2 += room * room;
                if (i < 441 && r.numFrames > 4410)
                    early = std::max (early, std::abs (room));
            }
            EXPECT_GT (a2, 0.0);
            EXPECT_LT (std::abs (both) / std::sqrt (a2 * b2 + 1.0e-30), 0.1) << "the room follows the body";
            EXPECT_EQ (early, 0.0) << "the room is heard at once";
        }
        EXPECT_GT (checked, 0);
    }
}
