/*
 * Calls the configurator's hooks directly on voices and buffers and checks the gains, start
 * positions, envelopes and effect calls that come out. A shared fixture joins a parameter list, a
 * configurator and an engine; each test sets parameters, lets the smoothers settle where exact
 * gains matter, and then calls a hook. Audio inputs are mostly 1.0, so an output sample reads
 * directly as the gain applied. In the voice tests bus 0 is the main bus and bus 1 the DI.
 */
#include "engine/VoiceEngineFixture.h"
#include "plugin/QELConfigurator.h"
#include "engine/ZnMemoryVoice.h"
#include "engine/ZnModControl.h"
#include "dsp/ZnMixEffects.h"
#include "engine/ZnSample.h"
#include "parameters/ParameterListFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Hooks
{
    // The configurator is declared before the engine, so it receives the address of an engine not
    // yet constructed and must do no more than keep it. The engine gets its pointer back in the
    // body, once both exist. Keep the order of the members.
    Hooks() : configurator (&engine, list()), engine (false, 256, 64) { engine.configurator = &configurator; }

    XRDParameterList* list() { return params.list.get(); }
    void setFloat (int id, float v) { list()->floatParam (id).setParamValue (v); }
    void setInt (int id, int v) { list()->intParam (id).setParamValue ((float) v); }
    void setBool (int id, bool v) { list()->boolParam (id).setParamValue (v ? 1.0f : 0.0f); }
    /** A new sound mode while no voice sounds: the chunk's end takes it at once (while voices
        sound, a change crossfades). */
    void setSoundMode (int mode)
    {
        setInt (M_Sound_Mode, mode);
        configurator.configSoundMode (nullptr, 0, nullptr, 0);
    }

    /** Reads every smoother of the list until it has settled. */
    void settle()
    {
        // Setting a parameter moves only its target; the value used in the audio approaches it one
        // read at a time, so tests of exact gains need these reads first.
        for (int i = 0; i < 5000; ++i)
            for (int id : { M_Mic_1_Vol, M_Mic_2_Vol, M_DI_Vol, M_Master_Vol, M_Rel_Gain, M_Fx_Gain })
                list()->floatParam (id).nextSmoothed();
        for (int i = 0; i < 5000; ++i)
        {
            list()->leftPanGain_.nextSmoothed();
            list()->rightPanGain_.nextSmoothed();
        }
    }

    static std::unique_ptr<ZnSample> sampleOfGroup (int id)
    {
        auto s = std::make_unique<ZnSample>();
        s->info.groupId = id;
        return s;
    }

    ParameterListFixture params;      // outlive the voices, which call them when they stop
    QELConfigurator configurator;
    VoiceEngine engine;
};

ZnMemoryVoice* voiceOnBus (Hooks& h, int bus)
{
    // The cast is unchecked and relies on the engine having created memory voices. Each bus uses
    // the voice with the same index, so tests on different buses do not share a voice.
    auto* v = static_cast<ZnMemoryVoice*> (h.engine.module->voices[(size_t) bus].get());
    v->complementIndex = bus;
    return v;
}
} // namespace

TEST (QELConfigurator, MainVoiceMixesMicrophonesBySoundMode)
{
    Hooks h;
    h.setFloat (M_Mic_1_Vol, 1.0f);
    h.setFloat (M_Mic_2_Vol, 1.0f);
    h.setFloat (M_DI_Vol, 1.0f);
    h.settle();
    auto s = h.sampleOfGroup (7);
    struct Row { int mode; int bus; float left, right; };
    // With both microphones at 1, modes 0 and 1 give 0.7 on the left and 1.3 on the right, while
    // mode 2 gives 1 on each side. Mode 3 silences the main bus and mode 1 the DI.
    const Row rows[] {
        { 0, 0, 0.7f, 1.3f }, { 1, 0, 0.7f, 1.3f }, { 2, 0, 1.0f, 1.0f }, { 3, 0, 0.0f, 0.0f },
        { 0, 1, 1.0f, 1.0f }, { 1, 1, 0.0f, 0.0f }, { 2, 1, 1.0f, 1.0f }, { 3, 1, 1.0f, 1.0f },
    };
    for (const auto& row : rows)
    {
        h.setSoundMode (row.mode);
        float l = 1.0f, r = 1.0f;
        h.configurator.configVoiceSamples1 (l, r, s.get(), voiceOnBus (h, row.bus));
        EXPECT_NEAR (l, row.left, 1e-4f) << row.mode << "/" << row.bus;
        EXPECT_NEAR (r, row.right, 1e-4f) << row.mode << "/" << row.bus;
    }
}

TEST (QELConfigurator, SilentModesStillAdvanceOnlyTheSmoothersTheyRead)
{
    Hooks h;
    h.setFloat (M_Mic_1_Vol, 1.0f);
    h.setFloat (M_DI_Vol, 1.0f);
    auto s = h.sampleOfGroup (7);
    // Nothing is settled here on purpose: the smoothers still stand at 0, so a single read shows
    // as a value above 0. Mode 3 silences the main bus but still reads the first microphone's
    // volume, whereas mode 1 leaves the DI volume unread at exactly 0.
    h.setSoundMode (3);
    float l = 1.0f, r = 1.0f;
    h.configurator.configVoiceSamples1 (l, r, s.get(), voiceOnBus (h, 0));
    EXPECT_GT (h.list()->floatParam (M_Mic_1_Vol).smoothed_, 0.0f);
    h.setSoundMode (1);
    h.configurator.configVoiceSamples1 (l, r, s.get(), voiceOnBus (h, 1));
    EXPECT_EQ (h.list()->floatParam (M_DI_Vol).smoothed_, 0.0f);
}

TEST (QELConfigurator, GroupGainsAndTheReleaseSoundOnTheDIBus)
{
    Hooks h;
    h.setFloat (M_Mic_1_Vol, 1.0f);
    h.setFloat (M_Mic_2_Vol, 0.0f);
    h.setFloat (M_DI_Vol, 1.0f);
    h.setFloat (M_Rel_Gain, 0.6f);
    h.setFloat (M_Fx_Gain, 0.4f);
    h.setInt (M_Sound_Mode, 2);
    h.settle();
    // Columns are group, bus and expected gain. Group 41 takes the release gain of 0.6, halved to
    // 0.3 on the DI bus. Group 44 takes the effects gain of 0.4 in full and group 81 half of it.
    // Groups 2 and 18 are lowered to 0.8 and 0.9 with no gain set for them here.
    const std::tuple<int, int, float> rows[] {
        { 2, 0, 0.8f }, { 18, 0, 0.9f }, { 41, 0, 0.6f }, { 41, 1, 0.3f }, { 44, 0, 0.4f }, { 81, 0, 0.2f }, { 7, 0, 1.0f },
    };
    for (const auto& [group, bus, gain] : rows)
    {
        auto s = h.sampleOfGroup (group);
        float l = 1.0f, r = 1.0f;
        h.configurator.configVoiceSamples1 (l, r, s.get(), voiceOnBus (h, bus));
        EXPECT_NEAR (l, gain, 1e-3f) << group << "/" << bus;
    }
}

TEST (QELConfigurator, StartPositionByGroupAndDIDelay)
{
    Hooks h;
    h.setInt (M_Start_Time, 35);
    h.setInt (M_DI_Delay, 100);
    // A start time of 35 ms at 44100 Hz is 1543.5 frames, expected as 1544. The DI delay is
    // subtracted on bus 1 only: 1544 less 100 gives 1444, and group 2, which starts at 0, gets
    // -100, so a start position may be negative.
    const std::tuple<int, int, double> rows[] {
        { 7, 0, 1544.0 }, { 17, 0, 1764.0 }, { 2, 0, 0.0 }, { 2, 1, -100.0 }, { 7, 1, 1444.0 },
    };
    for (const auto& [group, bus, start] : rows)
    {
        auto s = h.sampleOfGroup (group);
        ZnVoice::VoiceConfig c;
        ZnEnvelopeConfig e;
        ZnCtrlExt ext;
        h.configurator.configVoicePreparation (c, s.get(), e, ext, voiceOnBus (h, bus), bus);
        EXPECT_EQ (c.startPosition, start) << group << "/" << bus;
        EXPECT_EQ (e.fastReleaseTime, 0.05f);
    }
}

TEST (QELConfigurator, HoldPedalLengthensAndShortensLiveReleases)
{
    Hooks h;
    auto* v = voiceOnBus (h, 0);
    // This is the voice's own release time, which has to survive the pedal: the long release
    // replaces the coefficient, and lifting the pedal computes it again from 0.05 s.
    v->envelope.releaseTime = 0.05f;
    h.setBool (Hold_Pedal_Tog, true);
    h.configurator.configLiveVoiceEnvelope (v, ZnConfigurator::EnvType::attack, -1.0f, -1, -1);
    EXPECT_TRUE (v->envelope.longRelease);
    // The pedal stretches the release to 90 s, or 3969000 frames, for a coefficient near
    // 0.00000025; 0.05 s gives about 0.00045. So close to 1 the float subtraction is coarse, so
    // the expected value uses float arithmetic throughout.
    EXPECT_FLOAT_EQ (v->envelope.releaseCoef, 1.0f - std::exp (-1.0f / (90.0f * 44100.0f)));
    h.setBool (Hold_Pedal_Tog, false);
    h.configurator.configLiveVoiceEnvelope (v, ZnConfigurator::EnvType::attack, -1.0f, -1, -1);
    EXPECT_FLOAT_EQ (v->envelope.releaseCoef, 1.0f - std::exp (-1.0f / (0.05f * 44100.0f)));

    // A voice the engine cut short (stolen for a waiting note, or
    // fast-released) keeps its fast fade whichever way the pedal goes.
    for (const bool stolen : { false, true })
        for (const bool pedal : { true, false })
        {
            auto* cut = voiceOnBus (h, 0);
            // Exactly one of the two flags is set in each pass, which shows that either is enough
            // to protect the fade.
            cut->fastReleased = ! stolen;
            cut->hasDeferredStart = stolen;
            cut->envelope.releaseCoef = 0.02f;
            h.setBool (Hold_Pedal_Tog, pedal);
            h.configurator.configLiveVoiceEnvelope (cut, ZnConfigurator::EnvType::attack, -1.0f, -1, -1);
            EXPECT_EQ (cut->envelope.releaseCoef, 0.02f) << "stolen " << stolen << ", pedal " << pedal;
            // The same voice is used in every pass, so the flags must be cleared again.
            cut->fastReleased = cut->hasDeferredStart = false;
        }
}

TEST (QELConfigurator, FiftyFirstReleasingVoiceCutsTheFirstListed)
{
    Hooks h;
    h.engine.maxVoices = 64;
    ZnSample s;
    s.wavFile.numFrames = 1000;
    s.wavFile.numChannels = 1;
    // The head holds all 1000 frames of the sample, so the voice has the whole sound in memory.
    s.head.assign (1000, 0.1f);
    s.info.gain = 1.0f;
    std::vector<ZnVoice*> started;
    for (int i = 0; i < 51; ++i)
    {
        auto* v = h.engine.module->voices[(size_t) i].get();
        ZnVoice::VoiceConfig c;
        c.velocity = 100;
        ZnEnvelopeConfig e;
        // Ten seconds keeps every voice releasing until the end of the test, so the list shrinks
        // only through the explicit stop.
        e.releaseTime = 10.0f;
        e.fastReleaseTime = 0.05f;
        ASSERT_TRUE (v->prepare (&s, c, e, 0, 0));
        v->startRelease();
        h.configurator.onVoiceStartRelease (v);
        started.push_back (v);
    }
    // The voice that was listed first is only put into its fast fade. It stays in the list until
    // it stops, which is why the size is still 51 here and drops to 50 after the stop below.
    EXPECT_TRUE (started[0]->fastReleased);
    EXPECT_FALSE (started[1]->fastReleased);
    EXPECT_EQ (h.configurator.releasingVoices.size(), 51u);
    h.configurator.onVoiceStartRelease (started[5]);   // listed once only
    EXPECT_EQ (h.configurator.releasingVoices.size(), 51u);
    started[0]->stop();
    EXPECT_EQ (h.configurator.releasingVoices.size(), 50u);
}

TEST (QELConfigurator, PanAndMasterVolume)
{
    Hooks h;
    h.setFloat (M_Master_Vol, 1.0f);
    const std::tuple<float, float, float> rows[] { { -100.0f, 1.0f, 0.0f }, { 100.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 1.0f } };
    for (const auto& [pan, left, right] : rows)
    {
        // The parameter dispatch derives the two gains from "M-Pan".
        h.list()->leftPanGain_.setParamValue (pan > 0 ? 1.0f - pan / 100.0f : 1.0f);
        h.list()->rightPanGain_.setParamValue (pan > 0 ? 1.0f : 1.0f + pan / 100.0f);
        h.settle();
        float l = 1.0f, r = 1.0f;
        h.configurator.configInstSamples1 (l, r);
        EXPECT_NEAR (l, left, 1e-3f) << pan;
        EXPECT_NEAR (r, right, 1e-3f) << pan;
    }
}

TEST (QELConfigurator, BusMutesAndEffectsOnlyWhereTheyApply)
{
    // This stub counts calls and reports neither rack work nor a fading equaliser, so the
    // parameters alone decide whether an effect runs.
    struct Effects : ZnMixEffects
    {
        bool rackHasWork() const noexcept override { return false; }
        void processRack (float**, int) noexcept override { ++rack; }
        bool channelEqFadingOut (int) const noexcept override { return false; }
        void processChannelEq (int index, float**, int) noexcept override { ++eq[index]; }
        int rack = 0;
        int eq[2] {};
    } fx;
    Hooks h;
    h.configurator.setEffects (&fx);
    h.setBool (M_DI_Mute, true);
    for (int bus = 0; bus < 3; ++bus)
    {
        float l = 1.0f, r = 1.0f;
        h.configurator.configComplementInstSamples1 (l, r, bus);
        EXPECT_EQ (l, bus == 1 ? 0.0f : 1.0f);
    }
    float a[4] {}, b[4] {};
    float* ch[] { a, b };
    // One pass over the three buses must call the second channel equaliser exactly once and the
    // first not at all.
    h.setBool (FX_ChannelEQ_2_Toggle, true);
    for (int bus = 0; bus < 3; ++bus)
        h.configurator.configComplementInstFX1 (ch, 2, 4, nullptr, bus);
    EXPECT_EQ (fx.eq[0], 0);
    EXPECT_EQ (fx.eq[1], 1);
    h.configurator.configInstFX1 (ch, 2, 4, nullptr);
    EXPECT_EQ (fx.rack, 0);
    // The rack runs once this parameter is true, and not before. Of the two calls that follow, one
    // with two channels and one with a single channel, only one reaches the rack.
    h.setBool (FX_Bypassed, true);
    h.configurator.configInstFX1 (ch, 2, 4, nullptr);
    h.configurator.configInstFX1 (ch, 1, 4, nullptr);
    EXPECT_EQ (fx.rack, 1);
}
