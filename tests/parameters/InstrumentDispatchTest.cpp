/*
 * Sets instrument parameters through the list's dispatch and checks what follows from them: stored
 * values, pan gains, solo and mute states, the playing window, the bend ratio and the queued
 * control messages. Most tests first dispatch the defaults and then make the fixture live, and
 * this order matters. Solo and mute logic and the queued messages work only once the list is live,
 * so values set earlier prepare a state without side effects. Tests that loop over cases mostly
 * build a new fixture for each, because the list remembers earlier values.
 */
#include "DispatchFixture.h"
#include "tests/plugin/CtrlModuleFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A dispatch fixture whose list writes the playing window of a real
    control module. */
struct WithModule : DispatchFixture
{
    // The module is attached before the defaults are dispatched, so that they already reach its
    // playing window.
    WithModule()
    {
        module = std::make_unique<XRDLocalCtrlModule> (&moduleApi, &instrument, &moduleParams, &controller, true);
        list->ctrlModule_ = module.get();
        dispatchDefaults();
    }

    // The order of these members matters: moduleApi is built from moduleParams, and module comes
    // last so that it is destroyed before the objects it was given pointers to.
    FakeParams moduleParams;
    FakeExtApi moduleApi { moduleParams };
    FakeController controller;
    std::unique_ptr<XRDLocalCtrlModule> module;
};

// The four switches as one value, so that a single comparison covers a step and also catches a
// switch that changed without being asked.
struct Mixer
{
    bool micSolo, diSolo, micMute, diMute;
    bool operator== (const Mixer&) const = default;
};

// Lets GoogleTest print the switches by name when a comparison fails.
std::ostream& operator<< (std::ostream& os, const Mixer& m)
{
    return os << "micSolo " << m.micSolo << " diSolo " << m.diSolo << " micMute " << m.micMute << " diMute " << m.diMute;
}

Mixer mixer (DispatchFixture& f)
{
    return { f.get (M_Mic_Solo) > 0.5f, f.get (M_DI_Solo) > 0.5f, f.get (M_Mic_Mute) > 0.5f, f.get (M_DI_Mute) > 0.5f };
}
} // namespace

// An id without a case must neither store a value nor queue a message. 354 and -1 lie just outside
// the table, while Num_Host_Params and R_Theme are valid ids that the dispatch does not handle.
TEST (InstrumentDispatch, IdsWithoutACaseChangeNothing)
{
    DispatchFixture f;
    f.dispatchDefaults();
    const float theme = f.get (R_Theme);
    f.set (354, 1.0f);
    f.set (-1, 1.0f);
    f.set (Num_Host_Params, 5.0f);
    f.set (R_Theme, 0.0f);
    // Reads 0, neither the 5 just sent nor the table's default of -1.
    EXPECT_EQ (f.get (Num_Host_Params), 0.0f);
    EXPECT_EQ (f.get (R_Theme), theme);
    EXPECT_EQ (theme, 1.0f);
    EXPECT_TRUE (f.targets.messages.empty());
}

// Conversion to the kind of the parameter happens on storing. Cutting toward zero makes -1.5 into
// -1, where rounding down would give -2.
TEST (InstrumentDispatch, StoredValuesFollowTheirKind)
{
    DispatchFixture f;
    struct Case { int id; float value; float read; };
    const Case cases[] {
        { M_Capo, 2.9f, 2.0f },            // integers cut toward zero
        { M_DI_Delay, -1.5f, -1.0f },
        { M_Acc_Toggle, 0.5f, 0.0f },      // a switch is on above 0.5 only
        { M_Acc_Toggle, 0.51f, 1.0f },
        { M_Master_Vol, 2.5f, 2.5f },      // no clamping to the range
        { M_Release_Time, 120.0f, 120.0f },
    };
    for (const auto& c : cases)
    {
        f.set (c.id, c.value);
        EXPECT_EQ (f.get (c.id), c.read) << c.id << " " << c.value;
    }
}

// The pan only lowers the side it moves away from, by |pan| / 100, and leaves the other at full
// gain. Pan 50 gives left 1 - 0.5 = 0.5 and right 1.
TEST (InstrumentDispatch, PanLawGains)
{
    DispatchFixture f;
    struct Case { float pan, left, right; };
    for (const auto& c : { Case { 50, 0.5f, 1 }, Case { -50, 1, 0.5f }, Case { 0, 1, 1 }, Case { 100, 0, 1 }, Case { -100, 1, 0 } })
    {
        f.set (M_Pan, c.pan);
        EXPECT_FLOAT_EQ (f.list->leftPanGain_.getValue(), c.left) << c.pan;
        EXPECT_FLOAT_EQ (f.list->rightPanGain_.getValue(), c.right) << c.pan;
    }
}

// The width is held as a fraction for the audio side, while the list and the host both see
// percent: 20 is stored as 0.2 and read back as 20.
TEST (InstrumentDispatch, WidthKeepsTheFractionAndReportsThePercentage)
{
    DispatchFixture f;
    juce::AudioParameterFloat host ("5", "M-Width", 1.0f, 100.0f, 50.0f);
    f.list->floatParam (M_Width).attachHostParameter (&host);
    f.set (M_Width, 20.0f);
    EXPECT_FLOAT_EQ (f.list->floatParam (M_Width).getValue(), 0.2f);
    EXPECT_FLOAT_EQ (f.get (M_Width), 20.0f);
    EXPECT_FLOAT_EQ (host.get(), 20.0f);
}

// Soloing one source mutes the other, and ending the solo brings back the mutes the user asked
// for. In the last sequence, unmuting DI during a Mic solo adds DI to the solo, and muting Mic
// then takes Mic out of it.
TEST (InstrumentDispatch, SoundModeSoloAndMuteSequences)
{
    struct Step { int id; float value; Mixer after; };
    struct Sequence { const char* name; std::vector<Step> steps; };
    const Sequence sequences[] {
        { "sound mode 1 then 2", { { M_Sound_Mode, 1, { 1, 0, 0, 1 } }, { M_Sound_Mode, 2, { 0, 0, 0, 0 } } } },
        { "sound mode 3", { { M_Sound_Mode, 3, { 0, 1, 1, 0 } } } },
        { "DI mute asked, then Mic solo on and off",
          { { M_DI_Mute, 1, { 0, 0, 0, 1 } }, { M_Mic_Solo, 1, { 1, 0, 0, 1 } }, { M_Mic_Solo, 0, { 0, 0, 0, 1 } } } },
        { "DI solo on and off returns to the asked mutes",
          { { M_DI_Solo, 1, { 0, 1, 1, 0 } }, { M_DI_Solo, 0, { 0, 0, 0, 0 } } } },
        { "mutes while a solo is on",
          { { M_Mic_Solo, 1, { 1, 0, 0, 1 } }, { M_DI_Mute, 0, { 1, 1, 0, 0 } }, { M_Mic_Mute, 1, { 0, 1, 1, 0 } } } },
    };
    for (const auto& sequence : sequences)
    {
        // A new fixture for each sequence, since mutes asked for in one would otherwise carry over
        // into the next.
        DispatchFixture f;
        f.dispatchDefaults();
        f.makeLive();
        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const auto& step = sequence.steps[i];
            f.set (step.id, step.value);
            EXPECT_EQ (mixer (f), step.after) << sequence.name << ", step " << i;
        }
    }
}

// While a state is being loaded, or before the list is live, each value is only stored. Otherwise
// the sound mode or the solo would set further switches, here the DI mute, over values that are
// loaded separately.
TEST (InstrumentDispatch, SoloAndMuteLogicWaitsUntilLive)
{
    for (bool loading : { false, true })
    {
        DispatchFixture f;
        f.dispatchDefaults();
        if (loading)
        {
            f.makeLive();
            f.list->loading_ = true;
        }
        f.set (M_Sound_Mode, 1);
        f.set (M_Mic_Solo, 1);
        EXPECT_EQ (mixer (f), (Mixer { 1, 0, 0, 0 })) << loading;
    }
}

// A capo at 3 moves the position to 3 and the top fret to 3 + 4 = 7, live or not. Only the message
// that releases the sounding voices depends on being live.
TEST (InstrumentDispatch, CapoMovesThePlayingWindowAndReleasesVoicesWhileLive)
{
    for (bool live : { true, false })
    {
        WithModule f;
        if (live)
            f.makeLive();
        f.set (M_Capo_Logic_Switch, 1);
        f.set (M_Capo, 3);
        EXPECT_EQ (f.list->playingPosition.load(), 3);
        EXPECT_EQ (f.module->windowTopFret.load(), 7);
        EXPECT_EQ (f.module->windowLowNote.load(), 43);
        EXPECT_EQ (f.module->windowHighNote.load(), 55 + 7);
        ASSERT_EQ (f.targets.messages.size(), live ? 1u : 0u);
        if (live)
        {
            EXPECT_EQ (f.targets.messages[0].type, ZnCtrlMsg::fastReleaseAll);
            EXPECT_FALSE (f.targets.messages[0].preProcessed);
        }
        EXPECT_GE (f.targets.count (16), 1);
    }
}

// updatePlayingPosition accepts 16, but setting the switch again brings the position down to 13 in
// both modes. With the logic on, the window then ends at 13 + 4 = 17; with it off, it reaches fret
// 22.
TEST (InstrumentDispatch, CapoLogicLimitsThePosition)
{
    struct Case { int logic; int position, topFret; };
    for (const auto& c : { Case { 1, 13, 17 }, Case { 0, 13, 22 } })
    {
        WithModule f;
        f.set (M_Capo_Logic_Switch, 1);
        f.list->updatePlayingPosition (16);
        ASSERT_EQ (f.list->playingPosition.load(), 16);
        f.set (M_Capo_Logic_Switch, (float) c.logic);
        EXPECT_EQ (f.list->playingPosition.load(), c.position) << c.logic;
        EXPECT_EQ (f.module->windowTopFret.load(), c.topFret) << c.logic;
        EXPECT_EQ (f.list->capoLogic_.load(), c.logic);
        EXPECT_GE (f.targets.count (18), 1);
    }
}

TEST (InstrumentDispatch, PositionStaysAtOrAboveTheCapo)
{
    WithModule f;
    f.set (M_Capo, 5);
    f.list->updatePlayingPosition (2);
    EXPECT_EQ (f.list->playingPosition.load(), 5);
}

// Moving across the threshold queues one message in either direction, and moving on the same side
// queues none. The bend's threshold lies between 0.5 and 0.8 and works on the amount: a jump from
// -0.8 to 0.8 also gives just one message.
TEST (InstrumentDispatch, WheelsQueueOneThresholdMessagePerCrossing)
{
    struct Case { int id; float from, to; int messages; };
    const Case cases[] {
        { M_Pitch_Bend, 0.0f, 0.8f, 1 }, { M_Pitch_Bend, 0.8f, 0.9f, 0 }, { M_Pitch_Bend, 0.9f, 0.5f, 1 },
        { M_Pitch_Bend, 0.0f, -0.8f, 1 }, { M_Pitch_Bend, -0.8f, 0.8f, 1 }, { M_Pitch_Bend, 0.5f, 0.5f, 0 },
        { M_Vibrato, 0.0f, 1.0f, 1 }, { M_Vibrato, 1.0f, 1.0f, 0 }, { M_Vibrato, 0.9f, 0.2f, 1 }, { M_Vibrato, 0.2f, 0.5f, 0 },
    };
    for (const auto& c : cases)
    {
        DispatchFixture f;
        f.dispatchDefaults();
        // Set before the fixture is live, so that reaching the start value queues nothing itself.
        f.set (c.id, c.from);
        f.makeLive();
        f.list->modControl_->vibratoChanged = false;
        f.set (c.id, c.to);
        ASSERT_EQ ((int) f.targets.messages.size(), c.messages) << c.id << " " << c.from << " -> " << c.to;
        if (c.messages == 1)
        {
            const auto& m = f.targets.messages[0];
            EXPECT_EQ (m.type, ZnCtrlMsg::noteOn);
            EXPECT_EQ (m.ext.articulation, 81);
            EXPECT_EQ (m.ext.note, 0);
            EXPECT_EQ (m.ext.velocity, 80);
            EXPECT_TRUE (m.preProcessed);
        }
        // The flag follows a change of value rather than the threshold: 0.2 to 0.5 raises it
        // without a message.
        if (c.id == M_Vibrato)
            EXPECT_EQ (f.list->modControl_->vibratoChanged.load(), c.from != c.to) << c.from << " -> " << c.to;
    }
}

TEST (InstrumentDispatch, WheelsQueueNothingBeforeTheFirstPrepare)
{
    DispatchFixture f;
    f.dispatchDefaults();
    f.set (M_Pitch_Bend, 1.0f);
    f.set (M_Vibrato, 1.0f);
    f.set (M_Capo, 2.0f);
    EXPECT_TRUE (f.targets.messages.empty());
}

// The ratio is 2^(bend * range / 12). Half a bend with a range of 2 is one semitone, about 1.0595,
// and a full downward bend with a range of 12 is an octave, 0.5.
TEST (InstrumentDispatch, BendRatioFromTheBendRange)
{
    struct Case { int range; float bend; float ratio; };
    const Case cases[] {
        { 2, 0.5f, std::pow (2.0f, 1.0f / 12.0f) },
        { 12, -1.0f, 0.5f },
        { 2, 0.0f, 1.0f },
        { 30, 1.0f, std::pow (2.0f, 30.0f / 12.0f) },   // beyond the table: computed
    };
    for (const auto& c : cases)
    {
        DispatchFixture f;
        f.dispatchDefaults();
        f.set (Bend_Range, (float) c.range);
        // None of the cases uses 0.25, so the next set is a real change even for a bend of 0.
        f.set (M_Pitch_Bend, 0.25f);
        f.set (M_Pitch_Bend, c.bend);
        EXPECT_NEAR (f.instrument.pitchBendRatio.load(), c.ratio, c.ratio * 1e-4f) << c.range << " " << c.bend;
    }
}

TEST (InstrumentDispatch, BendSetTwiceIsReportedToTheHostOnce)
{
    DispatchFixture f;
    f.dispatchDefaults();
    juce::AudioParameterFloat host ("19", "M-Pitch Bend", -1.0f, 1.0f, 0.0f);
    f.list->floatParam (M_Pitch_Bend).attachHostParameter (&host);
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;
    host.addListener (&counter);
    f.set (M_Pitch_Bend, 0.3f);
    f.set (M_Pitch_Bend, 0.3f);
    host.removeListener (&counter);
    EXPECT_EQ (counter.changes, 1);
}
