/*
 * Sends settings through the parameter list and checks their effect on the instrument: tuning,
 * messages, modulation flags, velocity gains, the voice pool and the envelopes of sounding voices.
 * Some effects need a live list, and a pool rebuild asked for on the audio thread is stored at
 * once but carried out by a later drain. The Hold Pedal tests attach a configurator, through which
 * the pedal reaches the voices, and detach it before it goes out of scope. The last test runs two
 * threads against each other, with semaphores fixing the order in which they meet.
 */
#include "DispatchFixture.h"
#include "plugin/QELConfigurator.h"
#include "engine/ZnModControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <semaphore>
#include <thread>

TEST (SettingsDispatch, StringTunersSetTheOpenStrings)
{
    DispatchFixture f;
    f.dispatchDefaults();
    // String n sits at index 4 - n, so Str_4 is index 0. The tuner value is added to the open note
    // with its fraction cut towards zero: -1.9 counts as -1 and gives 44, where rounding would
    // give 43. The second row returns string 2 to 50, which shows that offsets don't add up from
    // one set to the next.
    struct Case { int id; float value; int string, note; };
    const Case cases[] {
        { Str_2_Tuner, -1, 2, 49 }, { Str_2_Tuner, 0, 2, 50 }, { Str_4_Tuner, -2, 0, 38 },
        { Str_3_Tuner, -1.9f, 1, 44 }, { Str_1_Tuner, 0, 3, 55 },
    };
    for (const auto& c : cases)
    {
        f.set (c.id, c.value);
        EXPECT_EQ (f.list->openStringNotes_[(size_t) c.string].load(), c.note) << c.id << " " << c.value;
    }
}

TEST (SettingsDispatch, PedalNoiseOnlyWhenThePedalIsReleasedWhileLive)
{
    // The message count is the running total since the fixture was built, not the number added by
    // the step.
    struct Step { float pedal; int messages; };
    struct Case { bool noise; bool live; std::vector<Step> steps; };
    const Case cases[] {
        { true, true, { { 1, 0 }, { 0, 1 }, { 0, 1 } } },   // press: none; release: one; released again: none more
        { false, true, { { 1, 0 }, { 0, 0 } } },
        { true, false, { { 1, 0 }, { 0, 0 } } },
    };
    for (const auto& c : cases)
    {
        DispatchFixture f;
        f.dispatchDefaults();
        f.set (Pedal_Noise_Tog, c.noise ? 1.0f : 0.0f);
        if (c.live)
            f.makeLive();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            f.set (Hold_Pedal_Tog, c.steps[i].pedal);
            // Stops the test at the first wrong total, since the totals after it would be wrong as
            // well.
            ASSERT_EQ ((int) f.targets.messages.size(), c.steps[i].messages) << c.noise << c.live << " step " << i;
        }
        if (! f.targets.messages.empty())
        {
            const auto& m = f.targets.messages.back();
            EXPECT_EQ (m.type, ZnCtrlMsg::noteOn);
            EXPECT_EQ (m.ext.articulation, 65);
            EXPECT_EQ (m.ext.velocity, 60);
            EXPECT_EQ (m.ext.note, 0);
            EXPECT_TRUE (m.preProcessed);
        }
    }
}

TEST (SettingsDispatch, ModulationChangesRaiseTheirFlags)
{
    DispatchFixture f;
    f.dispatchDefaults();
    auto& mod = *f.list->modControl_;
    // The flag is a reference to the control's own atomic, so each row watches the live flag and
    // not a copy.
    struct Case { int id; float value; std::atomic<bool>& flag; float stored; };
    const Case cases[] {
        { S_Mod_Pitch_Range, 50, mod.pitchChanged, 50 },
        { S_Mod_Volume_Range, 6, mod.volumeChanged, 6 },
        { S_Mod_Time, 333.9f, mod.timeChanged, 333 },   // stored whole
    };
    for (const auto& c : cases)
    {
        // Cleared before each set, because the defaults or the previous row may have left a flag
        // raised. The sum below then shows that the set raised its own flag and no other.
        mod.pitchChanged = mod.volumeChanged = mod.timeChanged = false;
        f.set (c.id, c.value);
        EXPECT_TRUE (c.flag.load()) << c.id;
        EXPECT_EQ (f.get (c.id), c.stored) << c.id;
        EXPECT_EQ ((int) mod.pitchChanged + (int) mod.volumeChanged + (int) mod.timeChanged, 1) << c.id;
    }
}

TEST (SettingsDispatch, CycleModeResetsTheRoundRobinOnlyWhileLive)
{
    for (bool live : { true, false })
    {
        DispatchFixture f;
        f.dispatchDefaults();
        if (live)
            f.makeLive();
        // Any count but 0 would do here; it makes a reset visible.
        f.instrument.audioModule.roundRobinCounter = 5;
        f.set (Cycle_Mode_Switch, 1.0f);
        EXPECT_EQ (f.instrument.roundRobinMode.load(), 1);
        EXPECT_EQ (f.instrument.audioModule.roundRobinCounter, live ? 0 : 5);
    }
}

TEST (SettingsDispatch, EngineFields)
{
    DispatchFixture f;
    f.dispatchDefaults();
    EXPECT_EQ (f.instrument.masterTune.load(), 440);
    f.set (Master_Tune, 442.0f);
    EXPECT_EQ (f.instrument.masterTune.load(), 442);

    // The gain is (1 - s/100) + s/100 * velocity/127. Sensitivity 25 at velocity 1 gives 0.75 +
    // 0.25/127, about 0.752, and full velocity gives 1 at either sensitivity.
    struct Case { float sensitivity; int velocity; float gain; };
    const Case cases[] { { 25, 1, 0.75f + 0.25f / 127.0f }, { 25, 127, 1.0f }, { 100, 64, 64.0f / 127.0f }, { 100, 127, 1.0f } };
    for (const auto& c : cases)
    {
        f.set (Vel_Sensitivity, c.sensitivity);
        EXPECT_FLOAT_EQ (f.instrument.velocityGain[(size_t) c.velocity].load(), c.gain) << c.sensitivity << " " << c.velocity;
    }
}

TEST (SettingsDispatch, MaxVoicesRebuildsThePoolWhileAudioIsSuspended)
{
    // The pool has 64 voices; a count it already has leaves it (and the notes
    // that ring) as it is.
    struct Case { float value; int voices; bool rebuilds; };
    // Requests are held within 2 to 256 voices: 300 builds 256 and 1 builds 2.
    for (const auto& c : { Case { 96, 96, true }, Case { 300, 256, true }, Case { 1, 2, true }, Case { 64, 64, false } })
    {
        DispatchFixture f;
        f.dispatchDefaults();
        f.set (Max_Voices, c.value);
        EXPECT_EQ (f.instrument.maxVoices, c.voices) << c.value;
        EXPECT_EQ (f.instrument.audioModule.voiceCount, c.voices) << c.value;
        EXPECT_EQ (f.get (Max_Voices), c.value);   // the parameter keeps what was asked
        // A rebuild suspends audio once and resumes it once, in that order; an unchanged count
        // must not touch audio at all.
        const std::vector<bool> suspends = c.rebuilds ? std::vector<bool> { true, false } : std::vector<bool> {};
        EXPECT_EQ (f.api.suspends, suspends) << c.value;
        // The notes a rebuild stops leave the control module as at a release of all.
        const auto releases = std::count_if (f.targets.messages.begin(), f.targets.messages.end(),
                                             [] (const ZnCtrlMsg& m) { return m.type == ZnCtrlMsg::fastReleaseAll && ! m.preProcessed; });
        EXPECT_EQ (releases, c.rebuilds ? 1 : 0) << c.value;
    }
}

TEST (SettingsDispatch, MaxVoicesFromTheAudioThreadWaitsForTheMessageThread)
{
    DispatchFixture f;
    f.dispatchDefaults();
    {
        // Marks this thread as the list's audio thread until the brace closes, so the drain below
        // runs as the message thread again.
        AsAudioThread audio (*f.list);
        f.set (Max_Voices, 96.0f);
    }
    EXPECT_EQ (f.get (Max_Voices), 96.0f);
    EXPECT_EQ (f.instrument.audioModule.voiceCount, 64);
    EXPECT_TRUE (f.api.suspends.empty());
    // The drain returns how many changes it carried out; the second one finds nothing left.
    EXPECT_EQ (f.list->drainDeferredChanges(), 1);
    EXPECT_EQ (f.instrument.audioModule.voiceCount, 96);
    EXPECT_EQ (f.api.suspends, (std::vector<bool> { true, false }));
    EXPECT_EQ (f.list->drainDeferredChanges(), 0);
}

TEST (SettingsDispatch, StoreOnlySettings)
{
    DispatchFixture f;
    f.dispatchDefaults();
    for (auto [id, value] : { std::pair { Play_Mode, 2.0f }, std::pair { Auto_Legato, 0.0f }, std::pair { Bend_Range, 7.0f },
                              std::pair { Off_Velocity, 90.0f }, std::pair { S_Mod_Sustain, 40.0f }, std::pair { Open_String_2, 1.0f } })
    {
        f.set (id, value);
        EXPECT_EQ (f.get (id), value) << id;
    }
}

TEST (SettingsDispatch, HoldPedalReachesEverySoundingVoice)
{
    DispatchFixture f;
    // Declared after the fixture and so destroyed before it, which is why the instrument's pointer
    // is cleared at the end.
    QELConfigurator configurator (&f.instrument, f.list.get());
    f.instrument.configurator = &configurator;
    f.dispatchDefaults();
    auto& pool = f.instrument.audioModule;
    ASSERT_EQ (pool.voiceCount, 64);
    auto* sounding = pool.voices[3].get();
    auto* silent = pool.voices[4].get();
    // Set by hand without starting a note: the pedal's walk goes by this flag, and the voice next
    // to it stays inactive as the control.
    sounding->active = true;

    struct Step { float pedal; bool longRelease; };
    // Each value is sent twice, so a repeat must leave the envelope as it is and not toggle it.
    for (const auto& step : { Step { 1, true }, Step { 1, true }, Step { 0, false }, Step { 0, false } })
    {
        f.set (Hold_Pedal_Tog, step.pedal);
        EXPECT_EQ (sounding->envelope.longRelease, step.longRelease) << step.pedal;
        EXPECT_FALSE (silent->envelope.longRelease);
    }

    sounding->active = false;
    f.instrument.configurator = nullptr;
}

namespace
{
/** The Hold Pedal's hook, stopping the walk that reaches one voice until the
    test lets it go on. */
struct PausingConfigurator : QELConfigurator
{
    using QELConfigurator::QELConfigurator;

    // Runs the real work first, so the voice at which the walk stops already has its new value
    // while later ones don't.
    void configLiveVoiceEnvelope (ZnVoice* voice, EnvType stage, float value, int a, int b) override
    {
        QELConfigurator::configLiveVoiceEnvelope (voice, stage, value, a, b);
        // The exchange clears pauseAt as it matches, so the stop happens once even if another walk
        // reaches the same voice. A failed exchange overwrites its first argument, hence the local
        // copy.
        if (ZnVoice* expected = voice; pauseAt.compare_exchange_strong (expected, nullptr))
        {
            paused.release();
            goOn.acquire();
        }
    }

    std::atomic<ZnVoice*> pauseAt { nullptr };
    // Both start at zero, so whoever acquires first waits for the other thread. Each case builds a
    // new configurator, and no release carries over.
    std::binary_semaphore paused { 0 }, goOn { 0 };
};
} // namespace

TEST (SettingsDispatch, HoldPedalStoredWhileAnotherThreadHoldsThePoolReachesEverySoundingVoice)
{
    // One thread holds the pool's owner: a pedal walk stopped part-way (its
    // first voices already given its value), or a holder that does other
    // work and lets the pedal in after letting go (as a preparation does).
    // Or a block renders on another thread: the voices are its own, and the
    // next block's start brings them the value (the processor walks there).
    // Meanwhile the pedal changes on another thread, whose walk finds the
    // owner held.
    enum class Holder { walker, other, block };
    // The holder's pedal value is first; late is what the main thread sends while the holder is
    // stopped, and it must win in the end.
    struct Case { const char* what; Holder holder; float first, late; bool lateOnAudioThread; };
    const Case cases[] {
        { "lifted during a press's walk", Holder::walker, 1.0f, -1.0f, false },
        { "pressed during a lift's walk", Holder::walker, -1.0f, 1.0f, false },
        { "lifted by an audio thread during a press's walk", Holder::walker, 1.0f, -1.0f, true },
        { "lifted while the pool is held for other work", Holder::other, 1.0f, -1.0f, false },
        { "lifted by an audio thread while the pool is held for other work", Holder::other, 1.0f, -1.0f, true },
        { "lifted by the host while a block renders", Holder::block, 1.0f, -1.0f, false },
        { "pressed by an audio thread between blocks while another renders", Holder::block, -1.0f, 1.0f, true },
    };
    constexpr int soundingVoices = 8, pauseAfter = 3;
    for (const auto& c : cases)
    {
        DispatchFixture f;
        PausingConfigurator configurator (&f.instrument, f.list.get());
        f.instrument.configurator = &configurator;
        f.dispatchDefaults();
        auto& pool = f.instrument.audioModule;
        for (int v = 0; v < soundingVoices; ++v)
        {
            // Release times run from 0.1 to 0.8 seconds, all different, so a voice given another's
            // release would show.
            pool.voices[(size_t) v]->envelope.releaseTime = 0.1f * (float) (v + 1);
            pool.voices[(size_t) v]->active = true;
        }
        // Puts the pedal opposite to the value a walker or a block then sends, which makes that
        // set a real change.
        f.set (Hold_Pedal_Tog, -c.first);

        std::thread holder ([&]
        {
            if (c.holder == Holder::walker)
            {
                // Armed on the thread that walks, after the set above, so that earlier walk can't
                // stop here.
                configurator.pauseAt = pool.voices[(size_t) pauseAfter].get();
                f.set (Hold_Pedal_Tog, c.first);
                return;
            }
            if (c.holder == Holder::block)
            {
                // A learned controller inside a block reaches the voices at
                // once; the late value reaches them at the next block's
                // start, as the processor begins it.
                EXPECT_TRUE (f.instrument.beginBlock());
                f.set (Hold_Pedal_Tog, c.first);
                configurator.paused.release();
                configurator.goOn.acquire();
                f.instrument.endBlock();
                EXPECT_TRUE (f.instrument.beginBlock());
                f.list->applyHoldPedalToVoices();
                f.instrument.endBlock();
                return;
            }
            // No pedal change is made in this branch: the walk after the unlock has to pick up the
            // value stored meanwhile. It comes after the unlock because the walk needs the owner
            // free.
            f.instrument.poolLock.lock();
            configurator.paused.release();
            configurator.goOn.acquire();
            f.instrument.poolLock.unlock();
            f.list->applyHoldPedalToVoices();
        });
        // Returns only once the holder is stopped, so the late set is certain to come while the
        // pool or the block is held.
        configurator.paused.acquire();
        {
            // Optional, so that only the rows that ask for it mark this thread, and only for the
            // late set.
            std::optional<AsAudioThread> audio;
            if (c.lateOnAudioThread)
                audio.emplace (*f.list);
            // Has to return without waiting for the holder: goOn is released further down on this
            // same thread, so waiting here would hang both.
            f.set (Hold_Pedal_Tog, c.late);
        }
        if (c.holder == Holder::block)
            for (int v = 0; v < soundingVoices; ++v)
                EXPECT_EQ (pool.voices[(size_t) v]->envelope.longRelease, c.first > 0.5f)
                    << c.what << ": voice " << v << " changed under the block that renders it";
        configurator.goOn.release();
        // The envelopes are read only after the join, when no other thread writes them any more.
        holder.join();

        const bool pedal = c.late > 0.5f;
        for (int v = 0; v < soundingVoices; ++v)
        {
            const auto& envelope = pool.voices[(size_t) v]->envelope;
            // A held pedal means 90 seconds for every voice; a lifted one brings back the voice's
            // own release time.
            const float seconds = pedal ? 90.0f : envelope.releaseTime;
            EXPECT_EQ (envelope.longRelease, pedal) << c.what << ", voice " << v;
            // Worked out in float on purpose. At a rate of 48000, for example, 90 seconds give
            // about 2.3e-7, only a few float steps away from zero once 1 is subtracted, so a more
            // exact formula would not match.
            EXPECT_FLOAT_EQ (envelope.releaseCoef, 1.0f - std::exp (-1.0f / (seconds * f.instrument.engineRate)))
                << c.what << ", voice " << v;
        }

        for (int v = 0; v < soundingVoices; ++v)
            pool.voices[(size_t) v]->active = false;
        f.instrument.configurator = nullptr;
    }
}
