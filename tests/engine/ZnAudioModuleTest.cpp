#include "VoiceEngineFixture.h"
#include "realtime/RealTimeDetector.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnSample.h"

#include <gtest/gtest.h>

#include <cmath>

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
        const auto offsets = fx.writeCompactFile ("p.pack", std::vector<SampleDbFixture::Record> (8, record));
        for (const std::string name : { "T", "TVaz1" })
        {
            fx.writeDatabase (name, SampleDbFixture::simpleDatabase (name, group, "G", "p.pack", offsets));
            if (name == "T" || complement)
            {
                EXPECT_EQ (engine.pool.addDB (fx.dbPath (name), name, 256, fx.memoryOptions()), 0);
            }
        }
        engine.numComs = complement ? 1 : 0;
        engine.configurator = &hooks;
        allowFastRelease = stealable;
    }

    void play (int note, int type = ZnCtrlMsg::noteOn)
    {
        auto msg = VoiceEngine::withType (VoiceEngine::noteOn (group, note), type);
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
    ASSERT_EQ (f.engine.module->activeVoices.size(), 4u);
    auto* first = f.listed (0);
    auto* second = f.listed (1);

    f.play (44);
    EXPECT_TRUE (first->hasDeferredStart);
    EXPECT_TRUE (first->releasing);
    EXPECT_NEAR (first->envelope.releaseCoef, 1.0f - std::exp (-1.0f / 44.1f), 1e-6f);
    f.play (45);
    EXPECT_TRUE (second->hasDeferredStart) << "the second steal takes the second-oldest voice";
    EXPECT_EQ (f.engine.module->activeVoices.size(), 4u);

    // About 1 ms later both play their new notes.
    f.render (200);
    EXPECT_FALSE (first->hasDeferredStart);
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
    EXPECT_TRUE (first->hasDeferredStart);
    EXPECT_FALSE (first->releasing);
    f.render (2000);
    EXPECT_EQ (first->config.note, 40);
    f.play (40, ZnCtrlMsg::noteOff);   // now released with the 1 ms coefficient
    f.render (300);
    EXPECT_EQ (first->config.note, 42);
}

TEST (ZnAudioModule, ComplementVoicePlaysTheSameCycleOnItsBus)
{
    PoolFixture f (8, true);
    f.play (43);
    ASSERT_EQ (f.engine.module->activeVoices.size(), 2u);
    auto* main = f.listed (0);
    auto* com = f.listed (1);
    EXPECT_EQ (main->complementIndex, 0);
    EXPECT_EQ (com->complementIndex, 1);
    EXPECT_EQ (main->sample->info.dbName, "T");
    EXPECT_EQ (com->sample->info.dbName, "TVaz1");
    EXPECT_EQ (main->sample->info.cycle, com->sample->info.cycle);
}

TEST (ZnAudioModule, NoteOffReleasesTheEarliestMatchingVoiceOnly)
{
    PoolFixture f (8);
    f.play (40);
    f.play (40);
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
    EXPECT_TRUE (f.listed (0)->config.endedWithoutRelease);
    f.play (41, ZnCtrlMsg::noteOff);
    EXPECT_TRUE (f.listed (0)->releasing);
    EXPECT_EQ (f.hooks.releases, 1);
}

TEST (ZnAudioModule, GroupReleaseFastReleasesEveryVoiceOfTheGroupOnTheBus)
{
    PoolFixture f (8);
    f.play (40);
    f.play (41);
    f.play (42);
    f.play (47, ZnCtrlMsg::groupRelease);   // no voice of note 47: nothing
    EXPECT_FALSE (f.listed (0)->releasing);
    f.play (41, ZnCtrlMsg::groupRelease);
    for (size_t i = 0; i < 3; ++i)
    {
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
    EXPECT_EQ (f.hooks.resets, 1);
    EXPECT_EQ (f.hooks.resetVoices.size(), 1u);
}

TEST (ZnAudioModule, VoicesOfSoundingListAreNeverHandedOutTwice)
{
    // A voice that ended in this frame is still listed until the render
    // loop drops it: it must be neither chosen as free nor stolen.
    PoolFixture f (2);
    f.play (40);
    f.play (41);
    f.listed (0)->stop();
    f.play (42);
    f.engine.module->removeInactiveVoices();
    std::vector<ZnVoice*> seen;
    for (auto* v : f.engine.module->activeVoices)
    {
        EXPECT_EQ (std::count (seen.begin(), seen.end(), v), 0);
        seen.push_back (v);
    }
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

    realtime_check::reset();
    {
        const realtime_check::AudioSpan span;
        f.play (43);
    }
    EXPECT_TRUE (realtime_check::noViolation());
    ASSERT_EQ (f.engine.module->activeVoices.size(), 2u);
    EXPECT_EQ (f.listed (0)->sample->info.dbName, longName);
    EXPECT_EQ (f.listed (1)->sample->info.dbName, longName + "Vaz1");
}
