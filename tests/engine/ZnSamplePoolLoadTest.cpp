/*
 * Loads small sample databases into a ZnSamplePool and checks what comes out: the returned code,
 * the groups and samples, the frames held in memory, and the state left after a refusal, a cancel
 * or an unload. The tests mostly follow one path: SampleDbFixture writes the compact files first,
 * since the offsets it returns go into the database text, then addDB loads that text and the pool
 * is queried by name. ZnSamplePool::memoryUsage() is a static figure shared by all pools, so tests
 * compare it with a value taken beforehand. Other shared state, such as purgeAtStart_, the SIGPIPE
 * handler and the folder for decoded copies, has to be put back for the tests that run later.
 */
#include "SampleDbFixture.h"
#include "engine/ZnDatabaseTextBounds.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "tools/db-shapes/DbShapes.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace
{
// Matches the lower end of the note range only, so a note further inside a wider range finds
// nothing here. The first match in the group's order wins. The pointer is borrowed from the pool
// and must not be used after the database is removed.
ZnCycleGroup* cycleGroupOf (ZnSamplePool& pool, const std::string& db, const std::string& group, int note, int layer)
{
    auto* g = pool.getGroupByName (db, group);
    if (g == nullptr)
        return nullptr;
    for (auto& c : g->cycleGroups)
        if (c->noteRangeL == note && c->velLayer == layer)
            return c.get();
    return nullptr;
}

// Takes the first cycle of velocity layer 0. An unknown database or group, a note without a cycle
// group and a cycle group without samples all give nullptr, so a caller can use it both to reach a
// sample and to ask whether one exists.
ZnSample* firstSample (ZnSamplePool& pool, const std::string& db, const std::string& group, int note = 40)
{
    auto* c = cycleGroupOf (pool, db, group, note, 0);
    return c != nullptr && ! c->samples.empty() ? c->samples[0].get() : nullptr;
}

/** A writer of the named pipe at path, opened once a load has it open for
    reading; -1 when the load finished first. */
int openPipeWriter (const std::string& path, const std::atomic<bool>& finished)
{
    int writer = -1;
    // The finished flag ends the wait when the load returns without having opened the pipe, for
    // example because it saw a cancel first. Without it this loop would spin forever.
    while (writer < 0 && ! finished.load())
    {
        // A non-blocking open of a pipe for writing fails while nobody has it open for reading, so
        // success here proves that the load has reached the file. A blocking open would hang if
        // the load had already given up.
        writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return writer;
}

// The place where a decoded copy of the database would lie. Tests use it to show that no such copy
// appears, and one puts a folder there on purpose.
juce::File decodedFileOf (const std::string& name)
{
    return juce::File (LocalAppInfo::getInstance().getRootPath()).getChildFile (juce::String (name) + "_DBConfig.xml");
}
} // namespace

TEST (ZnSamplePoolLoad, DemoInstrumentRoundTripsBitExact)
{
    SampleDbFixture fx;
    DemoInstrumentWriter::Options options;
    options.small = true;
    // The frames read back are compared with r.pcm further down, so the writer has to keep the
    // integer samples in its records.
    options.keepPcm = true;
    options.seed = 42;
    DemoInstrumentWriter writer (options);
    // The writer reports an error as text, so the empty string means success.
    ASSERT_EQ (writer.write (fx.folder()), juce::String());

    ZnSamplePool pool;
    // The records cover every database the writer made, so all must be loaded before they are
    // looked up. With the memory options a sample's head ends up holding the whole sample,
    // although only 256 head frames are asked for; the head comparisons below depend on that.
    for (const auto& name : writer.databaseNames())
        ASSERT_EQ (pool.addDB (fx.dbPath (name), name, 256, fx.memoryOptions()), 0) << name;

    // Set when a record of that width is met. Without them the test would still pass if the demo
    // instrument contained only one of the two sample formats.
    bool saw16 = false, saw24 = false;
    size_t loadedSamples = 0;
    for (auto* g : pool.getGroups())
        for (auto& c : g->cycleGroups)
            loadedSamples += c->samples.size();
    // The equal total together with the lookup of each record by its sample id further down shows
    // that no sample was lost and none was added.
    EXPECT_EQ (loadedSamples, writer.records().size());

    // Exactly the groups and cycle groups written.
    for (const auto& [db, plan] : { std::pair { std::string ("QELFg"), DemoInstrumentWriter::mainPlan (true) },
                                    std::pair { std::string ("QELFgVaz1"), DemoInstrumentWriter::complementPlan (true) } })
        for (const auto& layout : plan)
        {
            auto* g = pool.getGroupByName (db, layout.name);
            ASSERT_NE (g, nullptr) << db << " " << layout.name;
            EXPECT_EQ (g->groupId, layout.groupId);
            // One cycle group is expected for each note and layer: 3 notes with 2 layers give 6.
            // Each then holds one sample per cycle, so cycles do not add cycle groups.
            ASSERT_EQ (g->cycleGroups.size(), layout.notes.size() * (size_t) layout.layers) << layout.name;
            for (auto& c : g->cycleGroups)
            {
                EXPECT_EQ (c->noteRangeL, c->noteRangeR);
                EXPECT_EQ (c->samples.size(), (size_t) layout.cycles);
                // layerCounts is keyed by the note, and at() throws for a note that was not
                // entered, which also fails the test.
                EXPECT_EQ (g->layerCounts.at (c->noteRangeL), layout.layers);
            }
        }
    // The loop above looks groups up by the names it expects and would not notice an extra one;
    // the total does.
    EXPECT_EQ (pool.getGroups().size(), DemoInstrumentWriter::mainPlan (true).size() + DemoInstrumentWriter::complementPlan (true).size());

    for (const auto& r : writer.records())
    {
        auto* sample = pool.getSample (r.dbName, r.groupName, r.rootNote, r.velLayer, r.cycle);
        ASSERT_NE (sample, nullptr) << r.dbName << " " << r.groupName << " " << r.rootNote;
        EXPECT_EQ (sample->info.groupId, r.groupId);
        EXPECT_EQ (sample->info.sampleId, r.sampleId);
        EXPECT_EQ (sample->wavFile.numFrames, r.numFrames);
        EXPECT_EQ (sample->numChannels(), r.channels);
        // A 24-bit integer is divided by 2^23 = 8,388,608, so the lowest value, -8,388,608,
        // becomes exactly -1.0. For 16 bits the reader's own constant is used. Both sides do the
        // same multiplication, which is why the frames can be compared for exact equality.
        const float scale = r.bytesPerSample == 2 ? ZnPackedWavFile::norm16_ : 1.0f / 8388608.0f;
        (r.bytesPerSample == 2 ? saw16 : saw24) = true;

        // Frames are interleaved: channel ch of frame i lies at i * channels + ch, as the loop
        // comparison below indexes them.
        std::vector<float> frames (r.numFrames * (size_t) r.channels);
        // The open and close calls form a pair around the direct read, because the load does not
        // leave the compact file open for later readers.
        sample->openFileIfNeeded();
        // The loop arguments are zero, so this gives the plain recorded frames even for a looped
        // sample. They serve as the reference for the head, which has the loop applied.
        EXPECT_EQ (sample->wavFile.readFrames (frames.data(), 0, r.numFrames, 0, 0, 0, false), r.numFrames);
        sample->closeFileIfNeeded();
        ASSERT_EQ (frames.size(), r.pcm.size());
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ (frames[i], (float) r.pcm[i] * scale) << r.groupName << " sample " << i;

        // Held in memory, a looped sample's head is the crossfaded read.
        ASSERT_EQ (sample->head.size(), frames.size());
        // Without a loop there is no arithmetic beyond the scaling, so the head must equal the
        // plain read exactly.
        if (! r.looped)
            EXPECT_EQ (sample->head, frames);
        else
        {
            // The crossfade covers the last 441 frames before the loop end; frames before this
            // point are expected unchanged.
            const int64_t zone = r.loopEnd - 441;
            for (int64_t u = 0; u < (int64_t) r.numFrames; ++u)
                for (int ch = 0; ch < r.channels; ++ch)
                {
                    // Reading the whole sample wraps at the loop end.
                    const int64_t from = u < r.loopEnd ? u : r.loopStart + (u - r.loopEnd);
                    // Past the loop end the position goes round once: with a loop from 100 to
                    // 1000, frame 1005 is expected to hold recorded frame 105.
                    float expected = frames[(size_t) (from * r.channels + ch)];
                    if (u >= zone && u < r.loopEnd)
                    {
                        // k runs from 0 to 440 across the zone. At k = 0 the recorded frame has
                        // weight 441/441 and the other 0; at k = 440 the weights are 1/441 and
                        // 440/441.
                        const int64_t k = u - zone;
                        // The frames faded in are the 441 that lead up to the loop start. At k =
                        // 440 this is loopStart - 1, so the jump to loopStart that follows
                        // continues the recording without a step.
                        const int64_t source = r.loopStart - 441 + k;
                        // A loop that starts within the first 441 frames has too little before it;
                        // positions below zero count as silence.
                        const float s = source >= 0 ? frames[(size_t) (source * r.channels + ch)] : 0.0f;
                        expected = expected * ((float) (r.loopEnd - u) / 441.0f) + s * ((float) k / 441.0f);
                    }
                    // The crossfade is computed in floats and may be rounded differently by the
                    // loader, so a small tolerance replaces the exact comparison used for unlooped
                    // samples.
                    ASSERT_NEAR (sample->head[(size_t) (u * r.channels + ch)], expected, 1.0e-6f) << r.groupName << " frame " << u;
                }
        }
    }
    EXPECT_TRUE (saw16);
    EXPECT_TRUE (saw24);
    for (const auto& name : writer.databaseNames())
        pool.removeDB (name);
    EXPECT_TRUE (pool.getGroups().empty());
}

TEST (ZnSamplePoolLoad, LoadsOnceAndUnloadsWithTheLastUser)
{
    SampleDbFixture fx;
    fx.writeDatabase ("QELFg", SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf",
                                                                fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (500) })));
    ZnSamplePool pool;
    // Taken as a baseline because the figure is not tied to this one pool.
    const float before = ZnSamplePool::memoryUsage();
    EXPECT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 128, fx.streamOptions()), 0);
    auto* group = pool.getGroupByName ("QELFg", "Sus");
    // The second load of the same name only raises the reference count. The unchanged group
    // pointer below shows that nothing was rebuilt, so pointers held by the first user stay valid.
    EXPECT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 128, fx.streamOptions()), 0);
    EXPECT_EQ (pool.getGroups().size(), 1u);
    EXPECT_EQ (pool.getGroupByName ("QELFg", "Sus"), group);
    EXPECT_EQ (pool.getLoadedDBs()[0].refCount, 2);
    EXPECT_FALSE (decodedFileOf ("QELFg").exists());
    // The mono head of 128 frames at 4 bytes is 512 bytes, about 0.00049 in units of 2^20 bytes.
    // It is counted once although the database was added twice.
    EXPECT_NEAR (ZnSamplePool::memoryUsage() - before, 128.0f * 4 / 1048576.0f, 1.0e-6f);

    // Removing a name that is not loaded must leave the counts of the others alone. The next call
    // takes the count from 2 to 1 and keeps the groups; only the one after it frees them.
    pool.removeDB ("other");
    pool.removeDB ("QELFg");
    EXPECT_EQ (pool.getGroups().size(), 1u);
    pool.removeDB ("QELFg");
    EXPECT_TRUE (pool.getGroups().empty());
    EXPECT_TRUE (pool.getLoadedDBs().empty());
    EXPECT_TRUE (pool.getDBFiles ("QELFg").empty());
    EXPECT_NEAR (ZnSamplePool::memoryUsage(), before, 1.0e-6f);
}

TEST (ZnSamplePoolLoad, BrokenDatabasesGiveTheirCodeAndLeaveNothingBehind)
{
    SampleDbFixture fx;
    // Two records give each good database two samples, on notes 40 and 41; the lookup at the end
    // uses the second.
    const auto offsets = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (500), SampleDbFixture::ramp16 (400) });
    auto badHeader = SampleDbFixture::ramp16 (100);
    badHeader.badSignature = true;
    // The record holds 100 frames but claims an end at 1000, beyond what was written.
    auto longClaim = SampleDbFixture::ramp16 (100);
    longClaim.endPosition = 1000;
    fx.writeCompactFile ("bad.zcf", { badHeader });
    fx.writeCompactFile ("short.zcf", { longClaim });
    // A folder under the name of a database file: the path exists, yet there is no file to read,
    // and the expected code is the same as for a path that does not exist.
    fx.folder().getChildFile ("Dir_DBConfig.cf").createDirectory();

    // Each broken variant starts from this valid text and changes one thing, so the code it gets
    // can be traced to that change.
    const auto good = [&] (const std::string& db) { return SampleDbFixture::simpleDatabase (db, 79, "Sus", "a.zcf", offsets); };
    // A case fills either raw, written to the database file as it stands, or xml, which goes
    // through the normal encoding. The loop chooses by whether xml is empty.
    struct Case { const char* name; std::string raw; juce::String xml; int code; };
    // JUCE's Base64 text starts with the byte count and a dot. The count cases keep everything
    // after the dot and replace only the number, so the payload itself is still a valid database.
    const std::string validText = juce::MemoryBlock (good ("X").toRawUTF8(), (size_t) good ("X").getNumBytesAsUTF8()).toBase64Encoding().toStdString();
    // The replaced strings are chosen to hit one place only. In UnknownCycleGroup the pattern runs
    // on into CompactFileName, so it changes the sample's reference and leaves the cycle group's
    // own id alone. DotDot has no separator at all: two dots in a name are enough for a refusal.
    // Parent keeps the valid first name, so one bad entry refuses the whole database.
    const Case cases[] {
        { "NoDot", "12345", {}, ZnSamplePool::noUsableData },
        { "Blank", "\n", {}, ZnSamplePool::noUsableData },
        { "CountNotANumber", "12x." + validText.substr (validText.find ('.') + 1), {}, ZnSamplePool::noUsableData },
        { "CountTooLarge", "99999999." + validText.substr (validText.find ('.') + 1), {}, ZnSamplePool::noUsableData },
        { "NotXml", {}, "this is not xml", ZnSamplePool::noUsableData },
        { "WrongRoot", {}, "<Other DBName=\"WrongRoot\"/>", ZnSamplePool::noUsableData },
        { "NoName", {}, "<DBConfigs><CompactConfigs/><GroupConfigs/><CycleConfigs/><SampleConfigs/></DBConfigs>", ZnSamplePool::dbNameMissing },
        { "NoSamples", {}, "<DBConfigs DBName=\"NoSamples\"><CompactConfigs/><GroupConfigs/><CycleConfigs/></DBConfigs>", ZnSamplePool::sectionMissing },
        { "ForeignOwner", {}, good ("ForeignOwner").replace ("OwnerGroupID=\"79\"", "OwnerGroupID=\"5\""), ZnSamplePool::ownerMissing },
        { "BadSignature", {}, SampleDbFixture::simpleDatabase ("BadSignature", 79, "Sus", "bad.zcf", { 0 }), ZnSamplePool::noUsableData },
        { "RecordPastEnd", {}, SampleDbFixture::simpleDatabase ("RecordPastEnd", 79, "Sus", "short.zcf", { 0 }), ZnSamplePool::noUsableData },
        { "NoFile", {}, SampleDbFixture::simpleDatabase ("NoFile", 79, "Sus", "none.zcf", { 0 }), ZnSamplePool::noUsableData },
        { "UnknownGroup", {}, good ("UnknownGroup").replace ("GroupName=\"Sus\"", "GroupName=\"Other\""), ZnSamplePool::noUsableData },
        { "UnknownCycleGroup", {}, good ("UnknownCycleGroup").replace ("CycleGroupID=\"1\" CompactFileName", "CycleGroupID=\"9\" CompactFileName"), ZnSamplePool::noUsableData },
        { "OffsetPastEnd", {}, SampleDbFixture::simpleDatabase ("OffsetPastEnd", 79, "Sus", "a.zcf", { 1u << 30 }), ZnSamplePool::noUsableData },
        { "Slash", {}, good ("Slash").replace ("\"a.zcf\"", "\"sub/a.zcf\""), ZnSamplePool::fileNameRefused },
        { "Backslash", {}, good ("Backslash").replace ("\"a.zcf\"", "\"sub\\a.zcf\""), ZnSamplePool::fileNameRefused },
        { "DotDot", {}, good ("DotDot").replace ("\"a.zcf\"", "\"..a.zcf\""), ZnSamplePool::fileNameRefused },
        { "Parent", {}, good ("Parent").replace ("CompactFileName1=\"a.zcf\"", "CompactFileName1=\"a.zcf\" CompactFileName2=\"../x.zcf\""), ZnSamplePool::fileNameRefused },
    };

    ZnSamplePool pool;
    fx.writeDatabase ("Keep", good ("Keep"));
    ASSERT_EQ (pool.addDB (fx.dbPath ("Keep"), "Keep", 64, fx.streamOptions()), 0);
    // The snapshot of a healthy database loaded beforehand. Every failed load must leave these
    // same group pointers, one loaded entry and the same memory figure.
    const auto keptGroups = pool.getGroups();
    const float memory = ZnSamplePool::memoryUsage();

    for (const auto& c : cases)
    {
        if (c.xml.isNotEmpty())
            fx.writeDatabase (c.name, c.xml);
        else
            fx.writeRawDatabase (c.name, c.raw);
        EXPECT_EQ (pool.addDB (fx.dbPath (c.name), c.name, 64, fx.streamOptions()), c.code) << c.name;
        // Compares pointers, so a load that freed and rebuilt the kept groups would fail here as
        // well.
        EXPECT_EQ (pool.getGroups(), keptGroups) << c.name;
        EXPECT_EQ (pool.getLoadedDBs().size(), 1u) << c.name;
        EXPECT_TRUE (pool.getDBFiles (c.name).empty()) << c.name;
        EXPECT_FLOAT_EQ (ZnSamplePool::memoryUsage(), memory) << c.name;
        EXPECT_FALSE (decodedFileOf (c.name).exists()) << c.name;
        // A retry starts clean and fails the same way.
        EXPECT_EQ (pool.addDB (fx.dbPath (c.name), c.name, 64, fx.streamOptions()), c.code) << c.name;
    }

    EXPECT_EQ (pool.addDB (fx.dbPath ("Dir"), "Dir", 64, fx.streamOptions()), ZnSamplePool::dbFileMissing);
    EXPECT_FALSE (decodedFileOf ("Dir").exists());
    EXPECT_EQ (pool.addDB (fx.dbPath ("Missing"), "Missing", 64, fx.streamOptions()), ZnSamplePool::dbFileMissing);
    // An empty path gets the same code as a path without a file.
    EXPECT_EQ (pool.addDB ("", "Empty", 64, fx.streamOptions()), ZnSamplePool::dbFileMissing);

    // The kept database still plays.
    ZnGroup* group = nullptr;
    int32_t counter = 0;
    const int32_t thresholds[] { 95, 63, 31 };
    // Velocity 100 lies above the first threshold, 95, and so asks for layer 0. Finding note 41
    // shows that the lookup of the kept database survived all the failed loads.
    EXPECT_NE (pool.findSample ("Keep", 79, 41, 100, thresholds, group, 0, counter, nullptr), nullptr);
    pool.removeDB ("Keep");
}

TEST (ZnSamplePoolLoad, GrownDatabasesLoadOrAreRefusedWholeAtTheirBounds)
{
    SampleDbFixture fx;
    const auto offset = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (8) })[0];
    // Starts from a database with two samples that share one record and grows its text in the
    // given way. If the shape cannot be added the result is empty, which the loop over the cases
    // catches before loading anything.
    const auto shaped = [offset] (const std::string& db, DbShapes::Shape shape, size_t bytes)
    {
        const auto base = SampleDbFixture::simpleDatabase (db, 79, "Sus", "a.zcf", { offset, offset }).toStdString();
        const auto grown = DbShapes::addShape (base, shape, bytes);
        return grown ? juce::String::fromUTF8 (grown->data(), (int) grown->size()) : juce::String();
    };
    using Counts = SampleDbFixture::Counts;
    const auto counted = [offset] (const std::string& db, const Counts& counts)
    { return SampleDbFixture::countedDatabase (db, "a.zcf", offset, counts); };
    // Elements the loader passes over, one more than the tags allowed.
    const auto tags = [offset] (const std::string& db, size_t count)
    {
        auto text = SampleDbFixture::simpleDatabase (db, 79, "Sus", "a.zcf", { offset }).toStdString();
        // The filler goes before the last closing tag so that it stays inside the root element and
        // the text remains well-formed.
        const auto end = text.rfind ("</DBConfigs>");
        std::string extra;
        // Counts every '<', closing tags included, and runs up to and including count. With 10
        // present and a count of 12 it adds three and ends at 13, one more than allowed.
        for (auto i = (size_t) std::count (text.begin(), text.end(), '<'); i <= count; ++i)
            extra += "<x/>";
        text.insert (end, extra);
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    };
    // What samples preload beyond their heads, against maxPreloadPerFileFloat
    // times the floats of the files they read. cue.zcf holds one record of 128
    // frames (288 bytes): 4,608 bytes; a sample cued past its end preloads 8
    // chunks of 16 frames, 512 bytes.
    static_assert (ZnSamplePool::maxPreloadPerFileFloat == 8);
    const auto cueOffset = fx.writeCompactFile ("cue.zcf", { SampleDbFixture::ramp16 (128) })[0];
    // All samples point at the same record, so the preload grows with their number while the file
    // does not. Nine samples need 9 * 512 = 4,608 bytes and just fit; ten need 5,120 and are
    // refused.
    const auto cued = [cueOffset] (const std::string& db, size_t samples)
    {
        return SampleDbFixture::simpleDatabase (db, 79, "Sus", "cue.zcf", std::vector<uint64_t> (samples, cueOffset),
                                                "CueStartPos=\"1000\"");
    };
    const auto cueCopies = [cueOffset] (const std::string& db)
    {
        const auto base = SampleDbFixture::simpleDatabase (db, 79, "Sus", "cue.zcf", { cueOffset, cueOffset }).toStdString();
        const auto grown = DbShapes::addShape (base, DbShapes::Shape::cueCopies, 2 << 10);
        return grown ? juce::String::fromUTF8 (grown->data(), (int) grown->size()) : juce::String();
    };
    // Each recording once, cued past the 11,025 frames after which a chunk
    // follows the head, at the largest head: one chunk of 65,536 frames for
    // 11,026, the most a real database preloads of its files.
    const auto longOffsets = fx.writeCompactFile ("long.zcf", { SampleDbFixture::ramp16 (11026), SampleDbFixture::ramp16 (11026) });
    // Each of the two samples has a record of its own. Their two chunks make 131,072 frames, which
    // stays below eight times the 22,052 recorded frames, 176,416, so this database must load.
    const auto largestHead = SampleDbFixture::simpleDatabase ("CuesAtTheLargestHead", 79, "Sus", "long.zcf", longOffsets,
                                                              "CueStartPos=\"11026\"");
    // Two samples of a.zcf (8 frames), notes 40 and 41: the first with these
    // settings in place of Gain="1", the second plain.
    const auto recorded = [offset] (const std::string& db, const std::string& settings)
    {
        // Only the first occurrence is replaced, which leaves the second sample plain. The
        // settings have to bring their own Gain where one is wanted, since they take the place of
        // that attribute.
        return SampleDbFixture::simpleDatabase (db, 79, "Sus", "a.zcf", { offset, offset })
            .replaceFirstOccurrenceOf ("Gain=\"1\"", juce::String (settings));
    };
    // What the first of those samples holds once loaded.
    struct Stored { int32_t tune; float gain; int32_t useLoop = 0; };
    using S = DbShapes::Shape;
    constexpr int files = ZnSamplePool::maxCompactFilesPerDatabase, groups = ZnSamplePool::maxGroupsPerDatabase,
                  cycleGroups = ZnSamplePool::maxCycleGroupsPerDatabase, samples = ZnSamplePool::maxSamplesPerDatabase,
                  perGroup = ZnSamplePool::maxCycleGroupsPerGroup, perCycleGroup = ZnSamplePool::maxSamplesPerCycleGroup;
    constexpr auto loaded = ZnSamplePool::loaded, refused = ZnSamplePool::boundsExceeded;
    // samples is the total over all cycle groups of the database and 0 for a refused one. The
    // stored values are compared only where first is given.
    struct Case { const char* name; juce::String xml; int code; int samples; int headFrames = 16; std::optional<Stored> first = {}; };
    // Both samples load, the first holding what it stores.
    const auto record = [&recorded] (const char* db, const std::string& settings, Stored stored)
    { return Case { db, recorded (db, settings), ZnSamplePool::loaded, 2, 16, stored }; };
    // Each refusal here gives the same code, so a case shows something only if it passes a single
    // bound. That is why the cases that raise one count also set how the elements are spread over
    // groups and cycle groups. In the record cases the expected gain of 0 for text that is not a
    // finite number is the field's default, not a clamped value.
    const Case cases[] {
        // Duplicates and a comment: the framework's tree, copied.
        { "Duplicates256K", shaped ("Duplicates256K", S::duplicateAttributes, 256 << 10), loaded, 2 },
        { "Duplicates1M", shaped ("Duplicates1M", S::duplicateAttributes, 1 << 20), loaded, 2 },
        { "Compact256K", shaped ("Compact256K", S::compactAttributes, 256 << 10), refused, 0 },
        { "Compact1M", shaped ("Compact1M", S::compactAttributes, 1 << 20), refused, 0 },
        { "GroupsAndCycles256K", shaped ("GroupsAndCycles256K", S::groupsAndCycles, 256 << 10), refused, 0 },
        { "GroupsAndCycles1M", shaped ("GroupsAndCycles1M", S::groupsAndCycles, 1 << 20), refused, 0 },
        { "Copies256K", shaped ("Copies256K", S::sampleCopies, 256 << 10), refused, 0 },
        { "Copies1M", shaped ("Copies1M", S::sampleCopies, 1 << 20), refused, 0 },
        // Every bound reached at once loads; one more of anything is refused.
        { "AtEveryBound", counted ("AtEveryBound", { files, groups, cycleGroups, perGroup, samples, perCycleGroup }), loaded, samples },
        { "Files", counted ("Files", { .files = files + 1 }), refused, 0 },
        { "Groups", counted ("Groups", { .groups = groups + 1 }), refused, 0 },
        { "CycleGroups", counted ("CycleGroups", { .groups = 9, .cycleGroups = cycleGroups + 1, .cycleGroupsPerGroup = perGroup }), refused, 0 },
        { "Samples", counted ("Samples", { .cycleGroups = 129, .cycleGroupsPerGroup = perGroup, .samples = samples + 1,
                                           .samplesPerCycleGroup = perCycleGroup }), refused, 0 },
        { "CycleGroupsOfAGroup", counted ("CycleGroupsOfAGroup", { .cycleGroups = perGroup + 1, .cycleGroupsPerGroup = perGroup + 1 }), refused, 0 },
        { "SamplesOfACycleGroup", counted ("SamplesOfACycleGroup", { .samples = perCycleGroup + 1, .samplesPerCycleGroup = perCycleGroup + 1 }),
          refused, 0 },
        // Text no database within the bounds needs is refused before it is parsed.
        { "Attributes", shaped ("Attributes", S::duplicateAttributes, 6 * (size_t) ZnDatabaseTextBounds::maxAttributes), refused, 0 },
        { "Tags", tags ("Tags", (size_t) ZnDatabaseTextBounds::maxTags), refused, 0 },
        // Samples cued past their end, reading the same frames.
        { "CuesAtThePreloadBound", cued ("CuesAtThePreloadBound", 9), loaded, 9 },
        { "CuesPastThePreloadBound", cued ("CuesPastThePreloadBound", 10), refused, 0 },
        { "CueCopies", cueCopies ("CueCopies"), refused, 0 },
        { "CuesAtTheLargestHead", largestHead, loaded, 2, 65536 },
        // A sample's level and rate past the ranges a tuning file sets play at
        // the bound it passed, as the tuning file sets them; one that is not
        // a finite number takes the field's default, as if not given. A loop
        // that does not lie forwards within its record is dropped. The other
        // sample still sounds.
        record ("GainAtMost", "Gain=\"2\"", { 0, 2.0f }),
        record ("GainNone", "Gain=\"0\"", { 0, 0.0f }),
        record ("GainPast", "Gain=\"2.0001\"", { 0, 2.0f }),
        record ("GainBeyondAFloat", "Gain=\"1e39\"", { 0, 2.0f }),
        record ("GainHuge", "Gain=\"1e30\"", { 0, 2.0f }),
        record ("GainNegative", "Gain=\"-0.5\"", { 0, 0.0f }),
        record ("GainNotANumber", "Gain=\"nan\" Tune=\"7\"", { 7, 0.0f }),
        record ("GainInfinite", "Gain=\"inf\"", { 0, 0.0f }),
        record ("GainMinusInfinite", "Gain=\"-INF\"", { 0, 0.0f }),
        record ("TuneAtMost", "Gain=\"1\" Tune=\"100\"", { 100, 1.0f }),
        record ("TuneAtLeast", "Gain=\"1\" Tune=\"-100\"", { -100, 1.0f }),
        record ("TunePast", "Gain=\"1\" Tune=\"101\"", { 100, 1.0f }),
        record ("TuneBelow", "Gain=\"1\" Tune=\"-101\"", { -100, 1.0f }),
        record ("TuneTwoDecades", "Gain=\"1\" Tune=\"24000\"", { 100, 1.0f }),
        record ("TuneBeyondAnInt", "Gain=\"1\" Tune=\"4294967396\"", { 100, 1.0f }),
        // 2^32 + 1: an int would hold 1.
        record ("TuneWrappingToOne", "Gain=\"1\" Tune=\"4294967297\"", { 100, 1.0f }),
        record ("TuneFarBelow", "Gain=\"1\" Tune=\"-99999999999999999999\"", { -100, 1.0f }),
        record ("LoopWholeRecord", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"0\" LoopEndPos=\"8\"", { 0, 1.0f, 1 }),
        record ("LoopOneFrame", "Gain=\"1\" UseLoop=\"2\" LoopStartPos=\"6\" LoopEndPos=\"7\"", { 0, 1.0f, 2 }),
        record ("LoopToTheDefaultEnd", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"3\"", { 0, 1.0f, 1 }),
        record ("LoopEndPast", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"0\" LoopEndPos=\"9\"", { 0, 1.0f, 0 }),
        record ("LoopPastTheRecord", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"64\" LoopEndPos=\"65\"", { 0, 1.0f, 0 }),
        record ("LoopStartNegative", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"-1\" LoopEndPos=\"4\"", { 0, 1.0f, 0 }),
        record ("LoopEmpty", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"4\" LoopEndPos=\"4\"", { 0, 1.0f, 0 }),
        record ("LoopBackwards", "Gain=\"1\" UseLoop=\"1\" LoopStartPos=\"5\" LoopEndPos=\"2\"", { 0, 1.0f, 0 }),
        // 2^32 + 4 frames: 4 as an int.
        record ("LoopEndBeyondAnInt", "Gain=\"1\" UseLoop=\"2\" LoopStartPos=\"0\" LoopEndPos=\"4294967300\"", { 0, 1.0f, 0 }),
        record ("LoopUnusedPastTheRecord", "Gain=\"1\" UseLoop=\"0\" LoopStartPos=\"64\" LoopEndPos=\"65\"", { 0, 1.0f, 0 }),
    };

    ZnSamplePool pool;
    fx.writeDatabase ("Keep", SampleDbFixture::simpleDatabase ("Keep", 79, "Sus", "a.zcf", { offset }));
    ASSERT_EQ (pool.addDB (fx.dbPath ("Keep"), "Keep", 16, fx.streamOptions()), 0);
    const auto keptGroups = pool.getGroups();
    const float memory = ZnSamplePool::memoryUsage();
    for (const auto& c : cases)
    {
        // An empty text means that the shape could not be built; without this check the load would
        // be refused for the wrong reason.
        ASSERT_TRUE (c.xml.isNotEmpty()) << c.name;
        fx.writeDatabase (c.name, c.xml);
        EXPECT_EQ (pool.addDB (fx.dbPath (c.name), c.name, c.headFrames, fx.streamOptions()), c.code) << c.name;
        int loadedSamples = 0;
        // Filters by database name because the kept database is in the same pool and its sample
        // must not be counted.
        for (auto* g : pool.getGroups())
            if (g->dbName == c.name)
                for (auto& cycleGroup : g->cycleGroups)
                    loadedSamples += (int) cycleGroup->samples.size();
        EXPECT_EQ (loadedSamples, c.samples) << c.name;
        if (c.first && c.code == loaded)
        {
            if (auto* s = firstSample (pool, c.name, "Sus", 40); s != nullptr)
            {
                EXPECT_EQ (s->info.tune, c.first->tune) << c.name;
                // Exact comparison works because the expected gains 0, 1 and 2 have exact float
                // values.
                EXPECT_EQ (s->info.gain, c.first->gain) << c.name;
                EXPECT_EQ (s->info.useLoop, c.first->useLoop) << c.name;
            }
            else
                ADD_FAILURE() << c.name << ": no sample at note 40";
            // The other sample is found for its note and sounds.
            ZnGroup* group = nullptr;
            int32_t counter = 0;
            const int32_t thresholds[] { 95, 63, 31 };
            // The plain second sample must not be affected by the odd settings of the first. It is
            // looked up as a player would do it, by group id, note and velocity.
            if (const auto* other = pool.findSample (c.name, 79, 41, 100, thresholds, group, 0, counter, nullptr); other != nullptr)
            {
                EXPECT_EQ (other->info.gain, 1.0f) << c.name;
                // One value other than zero is enough to show that frames were read into the head.
                EXPECT_TRUE (std::any_of (other->head.begin(), other->head.end(), [] (float x) { return x != 0.0f; })) << c.name;
            }
            else
                ADD_FAILURE() << c.name << ": no sample at note 41";
        }
        // Only databases expected to load are removed. If one that should be refused loads after
        // all, it stays and the comparisons below fail.
        if (c.code == loaded)
            pool.removeDB (c.name);
        EXPECT_EQ (pool.getGroups(), keptGroups) << c.name;
        EXPECT_EQ (pool.getLoadedDBs().size(), 1u) << c.name;
        EXPECT_TRUE (pool.getDBFiles (c.name).empty()) << c.name;
        EXPECT_FLOAT_EQ (ZnSamplePool::memoryUsage(), memory) << c.name;
    }
    pool.removeDB ("Keep");
}

TEST (ZnSamplePoolLoad, RecordsResolveToTheFirstOfTheirNameOrId)
{
    SampleDbFixture fx;
    // The records are 100, 200 and 300 frames long, so a sample's frame count alone tells which
    // record it was resolved to.
    const auto a = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (100), SampleDbFixture::ramp16 (200) });
    const auto b = fx.writeCompactFile ("b.zcf", { SampleDbFixture::ramp16 (300) });
    // Two groups named "Sus" (ids 79 and 80), two with id 79 ("Sus" and
    // "Other"), two cycle groups with id 0 in group 79, duplicate compact
    // names and attributes out of order: each reference goes to the first.
    const juce::String text =
        "<DBConfigs DBName=\"Dup\"><CompactConfigs CompactFileName2=\"b.zcf\" CompactFileName1=\"a.zcf\" CompactFileName2=\"x.zcf\""
        " CompactFileName02=\"y.zcf\" Other=\"\"/>"
        "<GroupConfigs><G GroupID=\"79\" Name=\"Sus\"/><G GroupID=\"80\" Name=\"Sus\"/><G GroupID=\"79\" Name=\"Other\"/></GroupConfigs>"
        "<CycleConfigs><C CycleGroupID=\"0\" OwnerGroupID=\"79\" NoteRangeL=\"40\"/><C CycleGroupID=\"0\" OwnerGroupID=\"79\" NoteRangeL=\"41\"/>"
        "<C CycleGroupID=\"0\" OwnerGroupID=\"80\" NoteRangeL=\"42\"/></CycleConfigs><SampleConfigs>"
        "<S GroupName=\"Sus\" CycleGroupID=\"0\" CompactFileName=\"a.zcf\" CompactFileName=\"b.zcf\" Offset=\"" + juce::String ((juce::int64) a[1]) + "\"/>"
        "<S GroupName=\"Sus\" CycleGroupID=\"0\" CompactFileName=\"b.zcf\" Offset=\"" + juce::String ((juce::int64) b[0]) + "\"/>"
        "</SampleConfigs></DBConfigs>";
    fx.writeDatabase ("Dup", text);
    ZnSamplePool pool;
    ASSERT_EQ (pool.addDB (fx.dbPath ("Dup"), "Dup", 16, fx.memoryOptions()), 0);
    const auto dbFiles = pool.getDBFiles ("Dup");
    // The file list is sized by the number of attributes, and the slot follows from the number in
    // the attribute's name, not from its position: CompactFileName1 fills slot 0 although it is
    // written second. The repeated CompactFileName2, the name ending in 02 and Other each add an
    // empty slot but no file name.
    ASSERT_EQ (dbFiles.size(), 5u);   // one per attribute
    const char* names[] { "a.zcf", "b.zcf", "", "", "" };
    for (size_t i = 0; i < dbFiles.size(); ++i)
    {
        EXPECT_EQ (dbFiles[i]->fileName, names[i]) << i;
        EXPECT_FALSE (dbFiles[i]->isOpen) << i;   // closed once the samples are read
    }
    const auto groupList = pool.getGroups();
    // Groups with a repeated name or id are all kept; they only lose the references, which go to
    // the first.
    ASSERT_EQ (groupList.size(), 3u);
    ASSERT_EQ (groupList[0]->cycleGroups.size(), 2u);
    // Both samples name group "Sus" and cycle group 0, which fits several records; both must land
    // in the first cycle group of the first group, and the other three places stay empty.
    const auto& first = groupList[0]->cycleGroups[0]->samples;
    ASSERT_EQ (first.size(), 2u);
    EXPECT_TRUE (groupList[0]->cycleGroups[1]->samples.empty());
    EXPECT_TRUE (groupList[1]->cycleGroups[0]->samples.empty());
    EXPECT_TRUE (groupList[2]->cycleGroups.empty());
    // 200 frames is the second record of a.zcf. The sample also carries a second CompactFileName
    // attribute, b.zcf, which must be ignored.
    EXPECT_EQ (first[0]->wavFile.numFrames, 200u);
    EXPECT_EQ (first[0]->wavFile.file, dbFiles[0]);
    EXPECT_EQ (first[1]->wavFile.numFrames, 300u);
    EXPECT_EQ (first[1]->wavFile.file, dbFiles[1]);
    pool.removeDB ("Dup");
}

TEST (ZnSamplePoolLoad, RefusesDatabasesOutsideTheInstrumentFolderAndMissingFolders)
{
    SampleDbFixture fx;
    ScopedTempDir elsewhere;
    const auto offsets = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (100) });
    const auto text = SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf", offsets);
    const auto utf8 = text.toStdString();
    // Encoded by hand because this database has to lie outside the fixture's folder. Its content
    // is valid, so only its place can cause the refusal.
    const auto encoded = juce::MemoryBlock (utf8.data(), utf8.size()).toBase64Encoding();
    elsewhere.get().getChildFile ("QELFg_DBConfig.cf").replaceWithText (encoded);

    ZnSamplePool pool;
    EXPECT_EQ (pool.addDB ((elsewhere.path() + "/QELFg_DBConfig.cf").toStdString(), "QELFg", 64, fx.streamOptions()),
               ZnSamplePool::fileNameRefused);

    // The instrument folder setting names a folder that is gone.
    ZnProperty::setKey ("inst", "QEL", "InstDir", fx.folder().getChildFile ("gone").getFullPathName());
    fx.writeDatabase ("QELFg", text);
    // The database file exists and is readable this time, but the folder set for the instrument
    // does not exist. The code is noUsableData, unlike the refusal for a path outside the folder.
    EXPECT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 64, fx.streamOptions()), ZnSamplePool::noUsableData);
    EXPECT_TRUE (pool.getLoadedDBs().empty());
}

TEST (ZnSamplePoolLoad, SampleSettingsAndDefaults)
{
    SampleDbFixture fx;
    // 1,032 frames less a CueOffset of 32 leave the 1,000 frames expected below.
    const auto offsets = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (1032) });
    auto text = SampleDbFixture::simpleDatabase ("QELFg", 22, "NH", "a.zcf", offsets,
                                                 "CueOffset=\"32\" IsDounblingEnabled=\"1\" Tune=\"12abc\"");
    // The fixture writes Cycle="1" and Gain="1"; both are replaced here to test other values.
    text = text.replace ("Cycle=\"1\"", "Cycle=\"0\"").replace ("Gain=\"1\"", "Gain=\"0.5\"");
    fx.writeDatabase ("QELFg", text);
    ZnSamplePool pool;
    ASSERT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 64, fx.memoryOptions()), 0);
    auto* s = firstSample (pool, "QELFg", "NH");
    ASSERT_NE (s, nullptr);
    // Cycles count from 1 in the text and from 0 in memory, so a written 0 becomes -1 and is not
    // raised to a valid index.
    EXPECT_EQ (s->info.cycle, -1);
    EXPECT_EQ (s->wavFile.numFrames, 1000u);
    // With 1,000 frames, the default sample end and loop end are the index of the last frame, 999.
    EXPECT_EQ (s->info.endSamplePos, 999);
    EXPECT_EQ (s->info.loopEndPos, 999);
    EXPECT_TRUE (s->info.isTuningEnabled);   // group 22
    EXPECT_TRUE (s->info.isDoublingEnabled);
    // "12abc" is read as far as its digits go.
    EXPECT_EQ (s->info.tune, 12);
    EXPECT_FLOAT_EQ (s->info.gain, 0.5f);
    // Frame 0 of the sample is recorded frame 32: the cue offset moves the start and does not just
    // shorten the sample.
    EXPECT_EQ (s->head[0], SampleDbFixture::rampValue (32) * ZnPackedWavFile::norm16_);
    EXPECT_EQ (pool.getGroupByName ("QELFg", "NH")->layerCounts.at (40), 1);
    EXPECT_FLOAT_EQ (pool.getGroupByName ("QELFg", "NH")->envelope.decayTime, 0.02f);
    EXPECT_EQ (pool.getGroupByName ("QELFgVaz1", "NH"), nullptr);
    pool.removeDB ("QELFg");
}

TEST (ZnSamplePoolLoad, StreamedSamplesPreloadHeadAndChunks)
{
    SampleDbFixture fx;
    const auto offsets = fx.writeCompactFile ("long.zcf", { SampleDbFixture::ramp16 (200000) });
    struct Case { int headFrames; int cue; int chunks; int blocks; };
    // With a head of 44,100 frames, a cue at 99,225 = 2 * 44,100 + 11,025 gets two chunks, and one
    // at 100,000, beyond that point, gets three. blocks counts the head as well. With a head of 0
    // frames there are no chunks whatever the cue, yet one block is still reported.
    const Case cases[] { { 44100, 100000, 3, 4 }, { 44100, 99225, 2, 3 }, { 44100, 0, 0, 1 }, { 0, 100000, 0, 1 } };
    for (const auto& c : cases)
    {
        // The cue and the head size make the name different for each case, so each writes its own
        // database file.
        const auto name = (juce::String ("S") + juce::String (c.cue) + "_" + juce::String (c.headFrames)).toStdString();
        fx.writeDatabase (name, SampleDbFixture::simpleDatabase (name, 79, "Sus", "long.zcf", offsets,
                                                                 ("CueStartPos=\"" + juce::String (c.cue) + "\" StartSamplePos=\"10\"").toStdString()));
        ZnSamplePool pool;
        const float before = ZnSamplePool::memoryUsage();
        ASSERT_EQ (pool.addDB (fx.dbPath (name), name, c.headFrames, fx.streamOptions()), 0) << name;
        auto* s = firstSample (pool, name, "Sus");
        ASSERT_NE (s, nullptr);
        EXPECT_EQ ((int) s->chunks.size(), c.chunks) << name;
        EXPECT_EQ (s->info.preloadedBlocks, c.blocks) << name;
        EXPECT_EQ (s->chunkTails.size(), s->chunks.size());
        EXPECT_EQ (s->head.size(), (size_t) c.headFrames);
        // The stream starts after everything preloaded, counted from StartSamplePos 10. With three
        // chunks that is 10 + 44,100 * 4 = 176,410; with no head it is 10.
        const uint64_t end = 10 + (uint64_t) c.headFrames * (uint64_t) (c.chunks + 1);
        EXPECT_EQ (s->streamStartPos, end) << name;
        // Head and chunks are equally long, 4 bytes a frame: four blocks of 44,100 frames come to
        // 705,600 bytes, about 0.67. The tails are too small to show within the tolerance.
        EXPECT_NEAR (ZnSamplePool::memoryUsage() - before, (float) c.headFrames * 4 * (c.chunks + 1) / 1048576.0f, 1.0e-4f);
        if (c.headFrames > 0)
        {
            EXPECT_EQ (s->head[0], SampleDbFixture::rampValue (10) * ZnPackedWavFile::norm16_);
            // The head's tail repeats the frame that follows the head, recorded frame 10 + 44,100.
            EXPECT_EQ (s->headTail[0], SampleDbFixture::rampValue (10 + c.headFrames) * ZnPackedWavFile::norm16_);
        }
        if (c.chunks > 0)
        {
            // Chunk 0 follows the head directly, so chunk 1 starts two lengths after the start, at
            // 10 + 88,200 = 88,210.
            EXPECT_EQ (s->chunks[1][0], SampleDbFixture::rampValue (10 + 2 * c.headFrames) * ZnPackedWavFile::norm16_);
        }
        EXPECT_FALSE (s->wavFile.file->isOpen);   // released after the preload
    }
}

// The two frames after the head are what the stream goes on with, also when
// the head ends in a loop of one or two frames (a read round such a loop
// ends where it began).
TEST (ZnSamplePoolLoad, TheHeadsTailIsWhatTheStreamGoesOnWith)
{
    SampleDbFixture fx;
    const auto offsets = fx.writeCompactFile ("t.zcf", { SampleDbFixture::ramp16 (5000) });
    struct Case { int loopStart, loopEnd; const char* what; };
    // The head is 64 frames long. The two short loops end exactly there, so their first step back
    // to the loop start falls on the frames of the tail; the long loop and no loop go straight on.
    const Case cases[] { { 63, 64, "a one-frame loop" }, { 62, 64, "a two-frame loop" }, { 10, 1000, "a long loop" },
                         { 0, 0, "no loop" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const std::string name = "L" + std::to_string (c.loopStart) + "_" + std::to_string (c.loopEnd);
        const std::string extra = c.loopEnd > 0 ? "UseLoop=\"1\" LoopStartPos=\"" + std::to_string (c.loopStart)
                                                      + "\" LoopEndPos=\"" + std::to_string (c.loopEnd) + "\""
                                                : "";
        fx.writeDatabase (name, SampleDbFixture::simpleDatabase (name, 79, "Sus", "t.zcf", offsets, extra));
        ZnSamplePool pool;
        ASSERT_EQ (pool.addDB (fx.dbPath (name), name, 64, fx.streamOptions()), 0);
        auto* s = firstSample (pool, name, "Sus");
        ASSERT_NE (s, nullptr);
        // The file is closed after the preload and must be opened for this independent read.
        s->openFileIfNeeded();
        float expected[2] {};
        // Reads two frames at the stream's own start position with the sample's loop settings,
        // which gives the reference the tail is checked against.
        s->wavFile.readFramesFilled (expected, s->streamStartPos, 2, s->info.useLoop, (int32_t) s->info.loopStartPos,
                                     (int32_t) s->info.loopEndPos, true);
        s->closeFileIfNeeded();
        // Guards against an empty comparison: if nothing were read, expected would keep its zeros
        // and a zeroed tail would match.
        EXPECT_NE (expected[0], 0.0f);
        EXPECT_EQ (s->headTail[0], expected[0]);
        EXPECT_EQ (s->headTail[1], expected[1]);
    }
}

TEST (ZnSamplePoolLoad, PurgeAtStartLoadsNoHead)
{
    SampleDbFixture fx;
    fx.writeDatabase ("QELFg", SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf",
                                                                fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (5000) })));
    // The flag is static and acts on every pool in the process. It is cleared right after the load
    // and before the first ASSERT, because a failing ASSERT leaves the function and would pass the
    // flag on to later tests.
    ZnSamplePool::purgeAtStart_ = true;
    ZnSamplePool pool;
    const float before = ZnSamplePool::memoryUsage();
    const int result = pool.addDB (fx.dbPath ("QELFg"), "QELFg", 1024, fx.streamOptions());
    ZnSamplePool::purgeAtStart_ = false;
    ASSERT_EQ (result, 0);
    auto* s = firstSample (pool, "QELFg", "Sus");
    EXPECT_TRUE (s->head.empty());
    EXPECT_EQ (s->headState, 1);
    // No block at all is reported here, while a head size of 0 without the flag reports one.
    EXPECT_EQ (s->info.preloadedBlocks, 0);
    EXPECT_FLOAT_EQ (ZnSamplePool::memoryUsage(), before);
}

TEST (ZnSamplePoolLoad, CancelledLoadLeavesNothing)
{
    SampleDbFixture fx;
    fx.writeDatabase ("QELFg", SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf",
                                                                fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (50) })));
    std::atomic<bool> cancel { true };
    auto options = fx.streamOptions();
    // The options keep the address of the flag, so it must outlive the load, and changing it later
    // also affects the next load made with the same options.
    options.cancelRequested = &cancel;
    int helperCalls = 0;
    options.loadSampleHelper = [&] (const std::string&) { ++helperCalls; };
    ZnSamplePool pool;
    EXPECT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 64, options), ZnSamplePool::cancelled);
    EXPECT_TRUE (pool.getGroups().empty());
    // The load stopped before its first call to the helper. The second load, with the flag
    // cleared, calls it once for this database of one sample.
    EXPECT_EQ (helperCalls, 0);
    cancel = false;
    EXPECT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 64, options), 0);
    EXPECT_EQ (helperCalls, 1);
    pool.removeDB ("QELFg");
}

TEST (ZnSamplePoolLoad, ACancelRaisedWhileTheFileIsReadLeavesNothingAndTheNextLoadSucceeds)
{
    SampleDbFixture fx;
    const auto offsets = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (50) });
    // The database file is a pipe: the load's read waits for a writer.
    const auto path = fx.dbPath ("QELFg");
    // With a pipe in place of the database file the load cannot get past reading until a writer
    // opens and closes it, which lets the test choose when the read ends.
    ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0);
    std::atomic<bool> cancel { false }, finished { false };
    auto options = fx.streamOptions();
    options.cancelRequested = &cancel;
    ZnSamplePool pool;
    const float memory = ZnSamplePool::memoryUsage();
    // Written by the loader thread and read only after the join, so it needs no atomic, unlike
    // finished, which is polled while the thread runs.
    int result = -1;
    std::thread loader ([&]
    {
        result = pool.addDB (path, "QELFg", 64, options);
        finished = true;
    });
    // Raised before the pipe gets a writer, so the flag is certain to be set by the time the read
    // can end, however the threads are scheduled.
    cancel = true;
    // Closing without writing ends the load's read with no data. No writer is returned if the load
    // saw the flag before it opened the pipe.
    if (const int writer = openPipeWriter (path, finished); writer >= 0)
        ::close (writer);
    loader.join();
    // The read gave no data, but the cancel has to win over the code for unusable content.
    EXPECT_EQ (result, ZnSamplePool::cancelled);
    EXPECT_TRUE (pool.getGroups().empty());
    EXPECT_TRUE (pool.getLoadedDBs().empty());
    EXPECT_FLOAT_EQ (ZnSamplePool::memoryUsage(), memory);

    // The pipe must go first, since the same path is now needed for an ordinary file.
    ASSERT_TRUE (juce::File (juce::String (path)).deleteFile());
    fx.writeDatabase ("QELFg", SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf", offsets));
    cancel = false;
    EXPECT_EQ (pool.addDB (path, "QELFg", 64, options), ZnSamplePool::loaded);
    EXPECT_NE (firstSample (pool, "QELFg", "Sus"), nullptr);
    pool.removeDB ("QELFg");
}

TEST (ZnSamplePoolLoad, ADatabaseFileFromOutsideIsReadWholeUpToItsBoundThroughOneDescriptor)
{
    // A named pipe reports no size and yields whatever its writer writes: it
    // stands for a database file that grows after its size was asked.
    SampleDbFixture fx;
    const auto offsets = fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (50) });
    const auto text = SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf", offsets).toStdString();
    const auto database = juce::MemoryBlock (text.data(), text.size()).toBase64Encoding().toStdString();
    const std::string blanks (64 * 1024, ' ');
    // unit is a reference, so the strings it names have to outlive the array. bytes may be larger
    // than one unit: the database is written once, the blanks repeat until one whole unit past the
    // bound.
    const struct
    {
        const char* what;
        const std::string& unit;   // written over and over
        size_t bytes;
        int result;
    } cases[] {
        { "a database", database, database.size(), ZnSamplePool::loaded },
        { "growing past the bound", blanks, (size_t) ZnSamplePool::maxDatabaseFileBytes + blanks.size(), ZnSamplePool::noUsableData },
    };
    const auto previous = std::signal (SIGPIPE, SIG_IGN);   // the reader may stop before the writer
    const auto path = fx.dbPath ("QELFg");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0);
        ZnSamplePool pool;
        const float memory = ZnSamplePool::memoryUsage();
        std::atomic<bool> finished { false };
        int result = -1;
        std::thread loader ([&]
        {
            result = pool.addDB (path, "QELFg", 64, fx.streamOptions());
            finished = true;
        });
        if (const int writer = openPipeWriter (path, finished); writer >= 0)
        {
            ::fcntl (writer, F_SETFL, ::fcntl (writer, F_GETFL) & ~O_NONBLOCK);
            // A pipe may take fewer bytes than offered, so progress is counted in bytes, not in
            // units. The open was non-blocking; that flag is cleared just before so that a full
            // pipe makes the write wait instead of failing.
            for (size_t at = 0; at < c.bytes;)
            {
                // Goes on in the middle of a unit after a partial write: with units of 65,536
                // bytes and 70,000 written, it continues at 4,464.
                const auto from = at % c.unit.size();
                const auto wrote = ::write (writer, c.unit.data() + from, std::min (c.unit.size() - from, c.bytes - at));
                // With SIGPIPE ignored, a write after the reader has closed returns an error
                // instead of ending the process. That is the way out when the load stops at its
                // bound before all bytes are sent.
                if (wrote <= 0)
                    break;
                at += (size_t) wrote;
            }
            ::close (writer);
        }
        // The join has to come after the writer is closed, because the load reads until the end of
        // the pipe.
        loader.join();
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (firstSample (pool, "QELFg", "Sus") != nullptr, c.result == ZnSamplePool::loaded);
        if (result == ZnSamplePool::loaded)
            pool.removeDB ("QELFg");
        EXPECT_TRUE (pool.getGroups().empty());
        EXPECT_FLOAT_EQ (ZnSamplePool::memoryUsage(), memory);
        ASSERT_TRUE (juce::File (juce::String (path)).deleteFile());
    }
    std::signal (SIGPIPE, previous);
}

TEST (ZnSamplePoolLoad, OverridesReplaceLoopAndCueSettings)
{
    SampleDbFixture fx;
    fx.writeDatabase ("QELFg", SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf",
                                                                fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (5000) })));
    // The group is written "sus" while the database has "Sus", so the match must ignore case. The
    // entry names note 40, layer 0 and cycle 0, then switches the loop on from 1000 to 3000. The
    // database text gives no loop, so the values checked below can only come from here.
    std::vector<SampleCoordGroup> overrides { { "sus", { { 40, 0, 0, 1, 1000, 3000, 0 } } } };
    ZnSamplePool pool;
    ASSERT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 64, fx.memoryOptions(), overrides), 0);
    auto* s = firstSample (pool, "QELFg", "Sus");
    EXPECT_EQ (s->info.useLoop, 1);
    EXPECT_EQ (s->info.loopStartPos, 1000);
    EXPECT_EQ (s->info.loopEndPos, 3000);
    pool.removeDB ("QELFg");
}

TEST (ZnSamplePool, TheProcessLibraryIsOneObjectAndRaisesTheFileLimitOnce)
{
    auto& a = ZnSamplePool::getInstance();
    auto& b = ZnSamplePool::getInstance();
    EXPECT_EQ (&a, &b);
    rlimit limit {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &limit), 0);
    // A process can raise its soft limit only up to the hard one, so the check applies only where
    // the hard limit leaves room. The soft limit may also have been higher from the start, hence
    // "at least".
    if (limit.rlim_max >= 2048)
    {
        EXPECT_GE (limit.rlim_cur, 2048u);
    }
}

TEST (ZnSamplePoolLoad, TheDatabaseIsDecodedInMemoryWithoutTouchingTheRootFolder)
{
    SampleDbFixture fx;
    fx.writeDatabase ("QELFg", SampleDbFixture::simpleDatabase ("QELFg", 79, "Sus", "a.zcf",
                                                                fx.writeCompactFile ("a.zcf", { SampleDbFixture::ramp16 (50) })));
    // A folder where a decoded copy of the database could once be written neither blocks the
    // load nor is touched by it.
    const auto blocker = decodedFileOf ("QELFg");
    // Any attempt to write a decoded copy under this name would now run into a folder.
    ASSERT_TRUE (blocker.createDirectory());
    const juce::File root (LocalAppInfo::getInstance().getRootPath());
    const auto listing = [&root]
    {
        juce::StringArray names;
        // Hidden files included: a temporary copy would be one.
        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        // The order in which a folder is listed is not fixed, so the names are sorted before two
        // listings are compared.
        names.sort (false);
        return names;
    };
    const auto before = listing();
    auto options = fx.streamOptions();
    juce::StringArray during;
    // The helper runs in the middle of the load, which makes it the place to look for a temporary
    // copy that is gone by the end. Had it not run, during would be empty and differ from before,
    // which contains at least the blocker.
    options.loadSampleHelper = [&] (const std::string&) { during = listing(); };
    ZnSamplePool pool;
    EXPECT_EQ (pool.addDB (fx.dbPath ("QELFg"), "QELFg", 64, options), ZnSamplePool::loaded);
    EXPECT_EQ (during, before);   // no decoded copy, hidden or not, while the load runs
    EXPECT_EQ (listing(), before);
    EXPECT_TRUE (blocker.isDirectory());
    EXPECT_NE (firstSample (pool, "QELFg", "Sus"), nullptr);
    pool.removeDB ("QELFg");
    // Other tests expect nothing at this path, so the folder must not stay behind.
    blocker.deleteRecursively();
}

TEST (ZnSamplePool, AHardLimitBelow2048IsReported)
{
    // This branch runs in the child process started below. The variable tells the two apart;
    // without it the child would start a child of its own. It only has to create the process-wide
    // pool, whose message the parent then looks for.
    if (std::getenv ("TORVELL_LIMIT_CHILD") != nullptr)
    {
        ZnSamplePool::getInstance();
        return;
    }
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // A separate process is needed because an ordinary process cannot raise a hard limit again
    // once it is lowered, and because getInstance() may already have run here. ulimit -n sets the
    // soft and the hard limit together, and bash passes the argument after the command text as $0,
    // here the path of this program. The filter limits the child to this one test.
    const auto result = runCommand ({ "bash", "-c",
                                      "ulimit -n 512 && TORVELL_LIMIT_CHILD=1 exec \"$0\" --gtest_filter=ZnSamplePool.AHardLimitBelow2048IsReported",
                                      self });
    // The pool only reports the limit it could not raise; the child must still end normally.
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("setrlimit error -1")) << result.output;
}
