/*
 * Stresses sample streaming by playing long runs of random notes on two engines that share one
 * ZnDSHelper. DemoFolder writes the databases to a temporary folder and supplies names and notes;
 * renderRandomNotes drives one engine and returns an Outcome. Both engines load their databases
 * and initialise their voices, and the shared helper's thread must be running, before rendering
 * starts. Each engine is then driven by a single thread, and the shared counters are read once
 * both have finished.
 */
#include "VoiceEngineFixture.h"
#include "foundation/ZnProperty.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double stressSeconds = 8.0;   // sanitizers run many times slower
#else
constexpr double stressSeconds = 60.0;
#endif

/** The small demo instrument, written once per test; the "InstDir"
    setting points at it while the folder lives. */
struct DemoFolder
{
    // The old setting is read before it is overwritten, so the destructor can put it back. A
    // failed write is kept in error, which the test checks first.
    DemoFolder()
    {
        previousInstDir = ZnProperty::readKey ("inst", "QEL", "InstDir").toString();
        ZnProperty::setKey ("inst", "QEL", "InstDir", dir.path());
        DemoInstrumentWriter::Options options;
        options.small = true;
        DemoInstrumentWriter writer (options);
        error = writer.write (dir.get());
        names = writer.databaseNames();
        for (const auto& g : DemoInstrumentWriter::mainPlan (true))
            for (int n : g.notes)
                notes.emplace_back (g.groupId, n);
    }

    // Runs before dir is destroyed, so the setting stops pointing at the folder while it still
    // exists.
    ~DemoFolder() { ZnProperty::setKey ("inst", "QEL", "InstDir", previousInstDir); }

    std::string path (const std::string& name) const
    {
        return dir.get().getChildFile (juce::String (name) + "_DBConfig.cf").getFullPathName().toStdString();
    }

    ScopedTempDir dir;
    juce::String previousInstDir;
    juce::String error;
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> notes;   // group, note
};

struct Outcome
{
    double energy = 0.0;
    bool finite = true;
    int notesStarted = 0;
};

/** Renders `seconds` of random notes on the engine's own thread, starting,
    stealing and releasing voices; rebuilds or reloads between blocks when
    asked, as a suspended processor would. */
Outcome renderRandomNotes (VoiceEngine& engine, const DemoFolder& demo, double seconds, uint32_t seed,
                           bool rebuild)
{
    // A fixed seed and plain modulo arithmetic repeat the same note sequence on each run.
    std::mt19937 random (seed);
    Outcome out;
    const int total = (int) (seconds * 44100.0);
    constexpr int block = 64;
    for (int frame = 0, blockIndex = 0; frame < total; frame += block, ++blockIndex)
    {
        // Block 3999 switches databases, block 7999 changes the voice count, and so on in turn. A
        // 60 s run has 41344 blocks and so 10 interruptions; an 8 s run has 5513 and reaches just
        // the first switch.
        if (rebuild && blockIndex % 4000 == 3999)
        {
            if (blockIndex % 8000 == 7999)
            {
                engine.maxVoices = engine.maxVoices == 128 ? 96 : 128;
                engine.module->reInitVoices();
            }
            else
            {
                // A database switch: stop and release every stream, then swap.
                engine.module->releaseStreams();
                for (const auto& name : demo.names)
                    engine.pool.removeDB (name);
                // EXPECT, because gtest's ASSERT macros need a function that returns void.
                for (const auto& name : demo.names)
                    EXPECT_EQ (engine.pool.addDB (demo.path (name), name, engine.bufSize, ZnSampleLoadOptions()), 0);
                engine.module->reInitVoices();
            }
        }
        const int events = (int) (random() % 4);
        for (int e = 0; e < events; ++e)
        {
            const auto& [groupId, note] = demo.notes[random() % demo.notes.size()];
            auto msg = VoiceEngine::noteOn (groupId, note, 1 + (int) (random() % 127));
            msg.ext.pitchShift = (int) (random() % 5) - 2;
            if (random() % 3 == 0)
                msg.type = ZnCtrlMsg::noteOff;
            engine.configVoices (msg);
            // Counts note-on messages sent, not voices sounding. With 1.5 events per block on
            // average and two thirds of them note-ons, this grows by about one per block.
            out.notesStarted += msg.type == ZnCtrlMsg::noteOn ? 1 : 0;
        }
        for (int i = 0; i < block; ++i)
        {
            float l, r;
            engine.renderFrame (l, r);
            out.finite = out.finite && std::isfinite (l) && std::isfinite (r);
            out.energy += (double) l * l + (double) r * r;
        }
    }
    return out;
}
} // namespace

TEST (ZnStreamingStressConcurrent, OfflineRandomNotesPlayOnlyFramesThatWereRead)
{
    DemoFolder demo;
    ASSERT_TRUE (demo.error.isEmpty()) << demo.error;
    // Declared before the engines, so it is destroyed after them.
    ZnDSHelper registry;
    constexpr int half = 1024;

    VoiceEngine a (true, half, 128, false, &registry);
    VoiceEngine b (true, half, 128, false, &registry);
    for (auto* engine : { &a, &b })
    {
        engine->setDbName (demo.names.front());
        engine->numComs = (int) demo.names.size() - 1;
        engine->renderingOffline = true;
        for (const auto& name : demo.names)
            ASSERT_EQ (engine->pool.addDB (demo.path (name), name, half, ZnSampleLoadOptions()), 0);
        engine->module->reInitVoices();
    }
    // Waits at most 400 times 5 ms, about 2 s, for the helper's thread to start.
    for (int i = 0; i < 400 && ! registry.isThreadRunning(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_TRUE (registry.isThreadRunning());

    // Engine b keeps streaming on its own thread while a rebuilds and reloads.
    Outcome other;
    std::thread second ([&] { other = renderRandomNotes (b, demo, stressSeconds / 4, 7, false); });
    const auto outcome = renderRandomNotes (a, demo, stressSeconds, 1, true);
    // The join must come before other is read, since the second thread writes it.
    second.join();

    for (const Outcome* o : { &outcome, static_cast<const Outcome*> (&other) })
    {
        EXPECT_TRUE (o->finite);
        EXPECT_GT (o->energy, 1.0);
        // The shortest run, 2 s on engine b under a sanitizer, has 1379 blocks and expects about
        // as many note-ons.
        EXPECT_GT (o->notesStarted, 1000);
    }
    EXPECT_EQ (registry.underruns.load(), 0u);
    EXPECT_EQ (registry.offlineTimeouts.load(), 0u);
    EXPECT_EQ (registry.readErrors.load(), 0u);
}
