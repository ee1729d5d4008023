/*
 * Checks how a modulation control picks the voices it acts on and what their modulators then
 * produce. The fixture joins a voice engine, a generated sample database and a parameter list; a
 * test starts notes, sets a parameter, raises the matching changed flag and calls applyChanges. No
 * audio is rendered: the modulators are read directly or advanced by hand, one sample per call.
 */
#include "VoiceEngineFixture.h"
#include "plugin/QELConfigurator.h"
#include "engine/ZnModControl.h"
#include "engine/ZnSample.h"
#include "parameters/ParameterListFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int group = 5;

/** A pool of memory voices on a long one-group database, the product hooks
    and the parameter list's modulation control. */
struct ModFixture
{
    explicit ModFixture (float rate = 44100.0f) : engine (false, 256, 16)
    {
        engine.engineRate = rate;
        engine.module->reInitVoices();   // modulators built at the rate
        SampleDbFixture::Record record;
        for (int i = 0; i < 200000; ++i)
            record.pcm.push_back ((int32_t) (8000.0 * std::sin (0.02 * i)));
        const auto offsets = fx.writeCompactFile ("m.pack", { record, record, record });
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "m.pack", offsets));
        EXPECT_EQ (engine.pool.addDB (fx.dbPath ("T"), "T", 256, fx.memoryOptions()), 0);
        engine.configurator = &configurator;
        mod().instrument = &engine;
        for (auto [id, v] : { std::pair { S_Mod_Pitch_Range, 50.0f }, { S_Mod_Volume_Range, 6.0f },
                              { S_Mod_Time, 260.0f }, { S_Mod_Start_Time, 260.0f }, { S_Mod_Attack_Time, 750.0f },
                              { S_Mod_Hold_Time, 500.0f }, { S_Mod_Decay_Time, 500.0f }, { S_Mod_Sustain, 0.0f } })
            list().floatParam (id).setParamValue (v);
        list().boolParam (Auto_Mod_Tog).setParamValue (1.0f);
    }

    XRDParameterList& list() { return *params.list; }
    ZnModControl& mod() { return *list().modControl_; }

    ZnVoice* play (int note, bool follows)
    {
        auto msg = VoiceEngine::noteOn (group, note);
        msg.ext.followsModulation = follows;
        // configVoices appends the new voice to activeVoices, so the last entry is the note just
        // started. The pointer is borrowed from the engine.
        engine.configVoices (msg);
        return engine.module->activeVoices.back();
    }

    void wheel (float w)
    {
        list().floatParam (M_Vibrato).setParamValue (w);
        // Setting the parameter alone is not enough here: the flag marks the change as pending and
        // applyChanges then carries it to the voices.
        mod().vibratoChanged = true;
        mod().applyChanges();
    }

    SampleDbFixture fx;
    ParameterListFixture params;
    // Receives the engine's address before the engine is constructed, so the pointer must not be
    // followed until then.
    QELConfigurator configurator { &engine, params.list.get() };   // outlives the voices
    VoiceEngine engine;
};
} // namespace

TEST (ZnModControl, WheelArmsSoundingVoicesThatFollowModulation)
{
    ModFixture f;
    // With the wheel at zero even voices that follow modulation are neither listed nor armed.
    auto* a = f.play (40, true);
    auto* b = f.play (41, true);
    auto* c = f.play (42, false);
    EXPECT_TRUE (f.mod().modulatedVoices.empty());
    EXPECT_FALSE (a->modulator->enabled);

    f.wheel (0.5f);
    EXPECT_TRUE (f.mod().modulationOn);
    EXPECT_EQ (f.mod().modulatedVoices, (std::vector<ZnVoice*> { a, b }));
    EXPECT_TRUE (a->modulator->enabled);
    EXPECT_FALSE (c->modulator->enabled);
    auto* d = f.play (40, true);   // added and armed at its start
    EXPECT_TRUE (d->modulator->enabled);
    EXPECT_EQ (f.mod().modulatedVoices.size(), 3u);

    f.wheel (0.0f);
    EXPECT_FALSE (f.mod().modulationOn);
    // Wheel zero ends modulation but keeps the voices listed, with their target set to zero.
    EXPECT_EQ (f.mod().modulatedVoices.size(), 3u);
    EXPECT_EQ (a->modulator->wheelTarget, 0.0f);

    d->stop();   // a reset voice leaves the list and is disarmed
    EXPECT_FALSE (d->modulator->enabled);
    EXPECT_EQ (f.mod().modulatedVoices.size(), 2u);
}

TEST (ZnModControl, StagedModeStageEndsAt48kHz)
{
    ModFixture f (48000.0f);
    auto* v = f.play (40, true);
    f.wheel (1.0f);
    const auto& m = *v->modulator;
    // Stage ends add up in samples: 0.26 s * 48000 = 12480, plus 0.75 s (36000) = 48480, plus 0.5
    // s (24000) = 72480.
    EXPECT_EQ (m.delayEnd, 12480);
    EXPECT_EQ (m.fadeInEnd, 48480);
    EXPECT_EQ (m.holdEnd, 72480);

    auto& mm = *v->modulator;
    // Runs exactly through the delay, in which both outputs must stay neutral at 1.
    for (int i = 0; i < 12480; ++i)
        mm.advance();
    EXPECT_EQ (mm.vibratoRatio, 1.0f);
    EXPECT_EQ (mm.tremoloGain, 1.0f);
    float maxRatio = 1.0f;
    // 12480 + 60000 = 72480, so this loop covers the fade-in and the hold up to its end.
    for (int i = 0; i < 60000; ++i)
    {
        mm.advance();
        maxRatio = std::max (maxRatio, mm.vibratoRatio);
    }
    EXPECT_GT (maxRatio, 1.0f);
    // A range of 50 is half a semitone, a ratio of about 1.0293; the small factor allows for float
    // rounding.
    EXPECT_LE (maxRatio, std::exp2 (0.5f / 12.0f) * 1.0001f);
}

TEST (ZnModControl, RateChangeReachesListedVoicesAndDepthsBoundTheirOutputs)
{
    ModFixture f;
    auto* v = f.play (40, true);
    f.list().boolParam (Auto_Mod_Tog).setParamValue (0.0f);   // continuous mode
    f.wheel (1.0f);
    f.list().floatParam (S_Mod_Time).setParamValue (500.0f);
    f.mod().timeChanged = true;
    f.mod().applyChanges();
    auto& m = *v->modulator;
    // A period of 500 ms is 1000 / 500 = 2 Hz, and it must reach a voice that was already listed
    // when the time changed.
    EXPECT_FLOAT_EQ (m.rateHz, 2.0f);
    EXPECT_FLOAT_EQ (m.rateSmoother.getTargetValue(), 2.0f);
    EXPECT_FLOAT_EQ (m.lfoRateTarget, 2.0f / 1.5f);

    // Set directly to full depth, so the extremes below are not held back by a wheel still moving
    // to its target.
    m.wheel = 1.0f;
    float low = 10.0f, high = 0.0f;
    // About 4.5 s at 44100 Hz, enough for several full cycles at either rate checked above.
    for (int i = 0; i < 200000; ++i)
    {
        m.advance();
        low = std::min (low, m.tremoloGain);
        high = std::max (high, m.tremoloGain);
    }
    EXPECT_NEAR (low, 1.0f, 0.01f);
    // 6 dB is a gain of about 1.995. The tremolo swings between unity and that peak, so it raises
    // the level and does not cut it.
    EXPECT_NEAR (high, std::pow (10.0f, 6.0f / 20.0f), 0.01f);
}
