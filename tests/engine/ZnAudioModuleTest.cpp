/*
 * Strikes and releases notes by handing control messages to the engine's configVoices, then checks
 * which voice holds which note. PoolFixture builds a small in-memory library and an engine with a
 * chosen voice limit; play() sends one message, render() advances time, and the tests read the
 * voice list in between. Messages sent with no frame rendered between them act at the same
 * instant. Several tests strike more notes than the pool has voices, so a new note must wait as a
 * deferred start on a stolen voice until that voice has ended.
 */
#include "VoiceEngineFixture.h"
#include "realtime/RealTimeDetector.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int group = 5;

/** Counts the hooks the voice pool calls. */
struct CountingConfigurator : ZnConfigurator
{
    void onVoiceStartRelease (ZnVoice*) override { ++releases; }
    void configuratorInitOrReset() override { ++resets; }
    void onVoiceReset (ZnVoice* voice) override { resetVoices.push_back (voice); }
    int releases = 0;
    int resets = 0;
    std::vector<ZnVoice*> resetVoices;
};

/** Databases "T" (and "TVaz1") of one group with notes 40..47, each a
    20000-frame sine, held in memory. */
struct PoolFixture
{
    explicit PoolFixture (int voiceLimit, bool complement = false, bool stealable = true)
        : engine (false, 256, voiceLimit)
    {
        SampleDbFixture::Record record;
        for (int i = 0; i < 20000; ++i)
            record.pcm.push_back ((int32_t) (8000.0 * std::sin (0.02 * i)));
        // The same sine is stored eight times, which yields one offset for each of the notes 40 to
        // 47.
        const auto offsets = fx.writeCompactFile ("p.pack", std::vector<SampleDbFixture::Record> (8, record));
        for (const std::string name : { "T", "TVaz1" })
        {
            fx.writeDatabase (name, SampleDbFixture::simpleDatabase (name, group, "G", "p.pack", offsets));
            // Both databases are written to disk, but without a complement only "T" enters the
            // pool, in step with numComs = 0 below.
            if (name == "T" || complement)
            {
                // EXPECT and not ASSERT: a fatal GoogleTest assertion returns a value from its
                // function, which does not compile in a constructor.
                EXPECT_EQ (engine.pool.addDB (fx.dbPath (name), name, 256, fx.memoryOptions()), 0);
            }
        }
        engine.numComs = complement ? 1 : 0;
        // The engine's constructor has already built its voices by now, so that first build is not
        // counted by the hooks.
        engine.configurator = &hooks;
        allowFastRelease = stealable;
    }

    void play (int note, int type = ZnCtrlMsg::noteOn)
    {
        auto msg = VoiceEngine::withType (VoiceEngine::noteOn (group, note), type);
        // Set on every message, whatever its type, so one fixture's notes are either all cuttable
        // or all not.
        msg.ext.allowFastRelease = allowFastRelease;
        engine.configVoices (msg);
    }

    void render (int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            float l, r;
            engine.renderFrame (l, r);
        }
    }

    // Rendering can drop entries and shift the later ones down, so a test that follows one voice
    // across frames must keep the pointer and not the index.
    ZnVoice* listed (size_t i) const { return engine.module->activeVoices[i]; }

    SampleDbFixture fx;
    CountingConfigurator hooks;   // outlives the voices, which call it when they stop
    VoiceEngine engine;
    bool allowFastRelease = true;
};
} // namespace

TEST (ZnAudioModule, StealsTheOldestVoiceThenTheNextOldest)
{
    PoolFixture f (4);
    for (int n = 40; n < 44; ++n)
        f.play (n);
    // Fatal, because listed() indexes the vector without a bounds check.
    ASSERT_EQ (f.engine.module->activeVoices.size(), 4u);
    auto* first = f.listed (0);
    auto* second = f.listed (1);

    f.play (44);
    EXPECT_TRUE (first->hasDeferredStart);
    EXPECT_TRUE (first->releasing);
    // A one-pole coefficient with a time constant of 44.1 frames, which is 1 ms at 44.1 kHz: 1 -
    // exp(-1 / 44.1) is about 0.0224.
    EXPECT_NEAR (first->envelope.releaseCoef, 1.0f - std::exp (-1.0f / 44.1f), 1e-6f);
    f.play (45);
    EXPECT_TRUE (second->hasDeferredStart) << "the second steal takes the second-oldest voice";
    // Stealing reuses a listed voice, so six notes struck still leave four entries.
    EXPECT_EQ (f.engine.module->activeVoices.size(), 4u);

    // About 1 ms later both play their new notes.
    f.render (200);
    EXPECT_FALSE (first->hasDeferredStart);
    // The pointers were taken before the steal: the same voice object that played note 40 now
    // plays 44.
    EXPECT_EQ (first->config.note, 44);
    EXPECT_EQ (second->config.note, 45);
    EXPECT_FALSE (first->releasing);
}

TEST (ZnAudioModule, StolenVoiceThatMayNotBeCutPlaysUntilReleasedThenTheNewNote)
{
    PoolFixture f (2, false, false);
    f.play (40);
    f.play (41);
    auto* first = f.listed (0);
    f.play (42);
    // The steal only books the voice. Note 42 is attached to it, but no fade begins while note 40
    // is held.
    EXPECT_TRUE (first->hasDeferredStart);
    EXPECT_FALSE (first->releasing);
    // 2000 frames would be ample for a 1 ms fade, yet they are far short of the 20000-frame
    // sample, so the later change to note 42 comes from the note-off and not from the sample
    // running out.
    f.render (2000);
    EXPECT_EQ (first->config.note, 40);
    f.play (40, ZnCtrlMsg::noteOff);   // now released with the 1 ms coefficient
    f.render (300);
    EXPECT_EQ (first->config.note, 42);
}

TEST (ZnAudioModule, AReleaseReachesANoteThatWaitsOnAStolenVoice)
{
    // Two voices: the third note struck steals the first voice and waits
    // for it to fade. The releases come at the same instant, before any
    // frame; afterwards the notes still sounding (unreleased) are compared.
    struct Release { int type; int note; };
    struct Case
    {
        const char* what;
        bool stealable;   // allowFastRelease of every note
        std::vector<int> struck;
        std::vector<Release> releases;
        std::vector<int> sounding;
    };
    using M = ZnCtrlMsg;
    // With { 41, 40, 40 } the third strike steals the voice of 41, so one 40 sounds and the other
    // waits. The first note-off ends the sounding 40 and the waiting one then starts, leaving { 40
    // }; a second note-off before any frame cancels the waiting one too, leaving nothing. With {
    // 40, 41, 40 } the first 40 is already ending, so a single note-off goes to the waiting 40 and
    // only 41 is left.
    const Case cases[] {
        { "its note-off: it never starts", true, { 40, 41, 42 }, { { M::noteOff, 42 } }, { 41 } },
        { "another note's note-off leaves it", true, { 40, 41, 42 }, { { M::noteOff, 43 } }, { 41, 42 } },
        { "the stolen note's note-off finds it already ending", true, { 40, 41, 42 }, { { M::noteOff, 40 } }, { 41, 42 } },
        { "one note struck again while its first voice is stolen", true, { 40, 41, 40 }, { { M::noteOff, 40 } }, { 41 } },
        { "a sounding match ends first", true, { 41, 40, 40 }, { { M::noteOff, 40 } }, { 40 } },
        { "then the waiting one", true, { 41, 40, 40 }, { { M::noteOff, 40 }, { M::noteOff, 40 } }, {} },
        { "a stolen voice that may not be cut keeps its own note", false, { 40, 41, 42 }, { { M::noteOff, 42 } }, { 40, 41 } },
        { "which ends at its own note-off", false, { 40, 41, 42 }, { { M::noteOff, 42 }, { M::noteOff, 40 } }, { 41 } },
        { "an end without release leaves it to sound", true, { 40, 41, 42 }, { { M::endWithoutRelease, 42 } }, { 41, 42 } },
        { "and its note-off still ends it", true, { 40, 41, 42 }, { { M::endWithoutRelease, 42 }, { M::noteOff, 42 } }, { 41 } },
        { "a group release of its note", true, { 40, 41, 42 }, { { M::groupRelease, 42 } }, {} },
        { "a release of all", true, { 40, 41, 42 }, { { M::releaseAll, 0 } }, {} },
        { "a fast release of all", true, { 40, 41, 42 }, { { M::fastReleaseAll, 0 } }, {} },
        { "a fast release of all, notes that may not be cut", false, { 40, 41, 42 }, { { M::fastReleaseAll, 0 }, { M::noteOff, 40 } }, { 41, 42 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PoolFixture f (2, false, c.stealable);
        for (int note : c.struck)
            f.play (note);
        for (const auto& r : c.releases)
            f.play (r.note, r.type);
        // Long enough for a stolen voice to fade and its waiting note to start, so no deferred
        // start may remain below.
        f.render (2000);
        std::vector<int> sounding;
        for (auto* voice : f.engine.module->activeVoices)
        {
            EXPECT_FALSE (voice->hasDeferredStart);
            // A voice still fading out stays active, so the releasing flag is needed to leave it
            // out.
            if (voice->active.load() && ! voice->releasing)
                sounding.push_back (voice->config.note);
        }
        // The list follows the voices and not the pitches: a note started on a stolen voice takes
        // that voice's place.
        std::sort (sounding.begin(), sounding.end());
        EXPECT_EQ (sounding, c.sounding);
        // A waiting note cancelled by its own release must not be counted as dropped.
        EXPECT_EQ (f.engine.module->droppedNotes, 0u);
    }
}

TEST (ZnAudioModule, OneNoteStruckManyTimesAtOneInstantSoundsAsOneStrikeAndEnds)
{
    // Each strike ends the one before on the same string (a note-off, then
    // the note-on), all before the first frame; with a full pool the ended
    // strikes wait on stolen voices. Then the last strike's note-off.
    struct Case { int voices; bool complement; int strikes; };
    // A complement doubles the voices a strike needs: 3 strikes need 6 voices and overrun a pool
    // of 4, while 2 strikes without a complement just fit a pool of 2.
    const Case cases[] {
        { 2, false, 2 }, { 2, false, 3 }, { 2, false, 4 }, { 2, false, 100 },
        { 2, true, 3 }, { 4, true, 3 }, { 4, true, 5 }, { 4, true, 100 },
    };
    const auto run = [] (const Case& c, float& peak, bool& ends)
    {
        PoolFixture f (c.voices, c.complement);
        for (int k = 0; k < c.strikes; ++k)
        {
            // The note-off comes before each repeated strike, so at most one strike is left
            // unreleased.
            if (k > 0)
                f.play (40, ZnCtrlMsg::noteOff);
            f.play (40);
        }
        peak = 0.0f;
        // The sine advances 0.02 radians a sample, so a period at its recorded pitch is about 314
        // frames, and 1000 frames take in several crests.
        for (int i = 0; i < 1000; ++i)
        {
            float l, r;
            f.engine.renderFrame (l, r);
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
        f.play (40, ZnCtrlMsg::noteOff);
        f.render (100);   // the fixture's release ends at once
        ends = f.engine.module->activeVoices.empty();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.voices << " voices, complement " << c.complement << ", " << c.strikes << " strikes");
        float once = 0.0f, peak = 0.0f;
        bool onceEnds = false, ends = false;
        // The reference is one strike in a pool of the same size and complement, so the expected
        // level needs no knowledge of gains.
        run ({ c.voices, c.complement, 1 }, once, onceEnds);
        run (c, peak, ends);
        // Silence in both runs would pass the comparison below, so the reference must be heard
        // first.
        ASSERT_GT (once, 0.0f);
        EXPECT_TRUE (onceEnds);
        // A leftover strike sounding beside the last one would raise the peak; a lost last strike
        // would lower it.
        EXPECT_NEAR (peak, once, 1e-4f * once);
        EXPECT_TRUE (ends) << "a voice still sounds after the last note-off";
    }
}

TEST (ZnAudioModule, ComplementVoicePlaysTheSameCycleOnItsBus)
{
    PoolFixture f (8, true);
    f.play (43);
    // One note-on takes two voices here, because the fixture sets numComs to 1.
    ASSERT_EQ (f.engine.module->activeVoices.size(), 2u);
    auto* main = f.listed (0);
    auto* com = f.listed (1);
    EXPECT_EQ (main->complementIndex, 0);
    EXPECT_EQ (com->complementIndex, 1);
    EXPECT_EQ (main->sample->info.dbName, "T");
    EXPECT_EQ (com->sample->info.dbName, "TVaz1");
    // The two databases hold separate samples, so the main voice and its complement must agree on
    // the cycle for the layers to match.
    EXPECT_EQ (main->sample->info.cycle, com->sample->info.cycle);
}

TEST (ZnAudioModule, NoteOffReleasesTheEarliestMatchingVoiceOnly)
{
    PoolFixture f (8);
    f.play (40);
    f.play (40);
    // Both voices match note 40. One note-off may end only one of them, and it must be the one
    // struck first.
    f.play (40, ZnCtrlMsg::noteOff);
    EXPECT_TRUE (f.listed (0)->releasing);
    EXPECT_FALSE (f.listed (1)->releasing);
    f.play (40, ZnCtrlMsg::noteOff);
    EXPECT_TRUE (f.listed (1)->releasing);
    EXPECT_EQ (f.hooks.releases, 2);
}

TEST (ZnAudioModule, EndWithoutReleaseCallsTheReleaseHookOnce)
{
    PoolFixture f (8);
    f.play (41);
    f.play (41, ZnCtrlMsg::endWithoutRelease);
    EXPECT_FALSE (f.listed (0)->releasing);
    // The message only marks the voice, which keeps sounding until the note-off below.
    EXPECT_TRUE (f.listed (0)->config.endedWithoutRelease);
    f.play (41, ZnCtrlMsg::noteOff);
    EXPECT_TRUE (f.listed (0)->releasing);
    // Two messages ended this note, but the hook must run once in total and not once for each.
    EXPECT_EQ (f.hooks.releases, 1);
}

TEST (ZnAudioModule, GroupReleaseFastReleasesEveryVoiceOfTheGroupOnTheBus)
{
    PoolFixture f (8);
    f.play (40);
    f.play (41);
    f.play (42);
    // Note 47 belongs to the same group, so this shows that the group alone is not enough: a voice
    // must hold the message's note before the group is released.
    f.play (47, ZnCtrlMsg::groupRelease);   // no voice of note 47: nothing
    EXPECT_FALSE (f.listed (0)->releasing);
    f.play (41, ZnCtrlMsg::groupRelease);
    for (size_t i = 0; i < 3; ++i)
    {
        // Only the second voice holds note 41; the other two are released because they share its
        // group.
        EXPECT_TRUE (f.listed (i)->releasing);
        EXPECT_TRUE (f.listed (i)->fastReleased);
    }
}

TEST (ZnAudioModule, VoiceLimitIsCappedAtTheSlotCountAndRebuildResetsTheHooks)
{
    PoolFixture f (8);
    f.play (40);
    f.engine.maxVoices = 300;
    f.engine.module->reInitVoices();
    EXPECT_EQ (f.engine.module->voiceCount, 256);
    EXPECT_TRUE (f.engine.module->activeVoices.empty());
    // Counts the rebuild just above.
    EXPECT_EQ (f.hooks.resets, 1);
    // Only the voice that was sounding gets a reset call, not every slot of the pool.
    EXPECT_EQ (f.hooks.resetVoices.size(), 1u);
}

TEST (ZnAudioModule, VoicesOfSoundingListAreNeverHandedOutTwice)
{
    // A voice that ended in this frame is still listed until the render
    // loop drops it: it must be neither chosen as free nor stolen.
    PoolFixture f (2);
    f.play (40);
    f.play (41);
    // Stopped by hand and not by rendering, so the voice is inactive but still listed, while the
    // other one is busy.
    f.listed (0)->stop();
    f.play (42);
    // renderFrame does this after each frame; calling it directly drops the ended voice before any
    // time passes.
    f.engine.module->removeInactiveVoices();
    std::vector<ZnVoice*> seen;
    for (auto* v : f.engine.module->activeVoices)
    {
        EXPECT_EQ (std::count (seen.begin(), seen.end(), v), 0);
        seen.push_back (v);
    }
    // Note 42 may be waiting on a stolen voice, so it gets time to start before the search.
    f.render (200);
    bool found42 = false;
    for (auto* v : f.engine.module->activeVoices)
        found42 = found42 || (v->active.load() && v->config.note == 42);
    EXPECT_TRUE (found42);
}

TEST (ZnAudioModule, AVoiceStartAfterADatabaseChangeOnlyReadsTheNames)
{
    // A name too long for a string's inline buffer: building its names
    // allocates, which the voice start must leave to the database change.
    PoolFixture f (8, true);
    // 28 characters, more than the inline buffers of the common standard libraries hold.
    const std::string longName = "AnotherDatabaseWithALongName";
    SampleDbFixture::Record record;
    record.pcm.assign (4000, 1000);
    const auto offsets = f.fx.writeCompactFile ("q.pack", std::vector<SampleDbFixture::Record> (8, record));
    for (const auto& name : { longName, longName + "Vaz1" })
    {
        f.fx.writeDatabase (name, SampleDbFixture::simpleDatabase (name, group, "G", "q.pack", offsets));
        ASSERT_EQ (f.engine.pool.addDB (f.fx.dbPath (name), name, 256, f.fx.memoryOptions()), 0) << name;
    }

    f.engine.setDbName (longName);
    f.engine.module->refreshDbNames();   // where the database changes, off the audio thread

    // Clears what was recorded before, so that the check covers the span below alone.
    realtime_check::reset();
    {
        // The span lasts for this block only, so the checks that follow may allocate.
        const realtime_check::AudioSpan span;
        f.play (43);
    }
    EXPECT_TRUE (realtime_check::noViolation());
    ASSERT_EQ (f.engine.module->activeVoices.size(), 2u);
    // Both names must have changed: a complement name left over from the old database would still
    // find "TVaz1" in the pool.
    EXPECT_EQ (f.listed (0)->sample->info.dbName, longName);
    EXPECT_EQ (f.listed (1)->sample->info.dbName, longName + "Vaz1");
}
