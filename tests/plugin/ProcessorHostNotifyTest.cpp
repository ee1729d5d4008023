// Parameter changes made on the audio thread: the wheel and the pedal take
// no lock there, and the host hears of such changes from the message thread.
#include "ProcessorFixture.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/XRDDeferredChanges.h"

using namespace processor_test;

namespace
{
/** A host's listener on one parameter. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    HostEar (Qel2AudioProcessor& p, int id) : host (*p.parameterList.getParam (id)->hostParameter_)
    {
        host.addListener (this);
    }
    ~HostEar() override { host.removeListener (this); }
    void parameterValueChanged (int, float value) override
    {
        ++heard;
        last = value;
    }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& host;
    int heard = 0;
    float last = -1.0f;
};

/** Renders one block holding message at sample 100. */
void renderWith (Qel2AudioProcessor& p, const juce::MidiMessage& message)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, 100);
    renderBlock (p, midi);
}
} // namespace

TEST (ProcessorHostNotify, WheelAndPedalOnTheAudioThreadTakeNoLockAndAllocateNothing)
{
    auto p = makeReady();
    p->setParameterFromGUI (Pedal_Noise_Tog, 1.0f, nullptr);
    juce::MidiBuffer none;
    renderBlock (*p, none);   // live from here on

    // What the control module does at the sample of a bend or pedal message:
    // wheel thresholds and the pedal-release noise queue control messages,
    // and every change is reported to the host parameter.
    const std::pair<int, float> changes[] {
        { M_Pitch_Bend, 1.0f }, { M_Pitch_Bend, -1.0f }, { M_Pitch_Bend, 0.0f },
        { Hold_Pedal_Tog, 1.0f }, { Hold_Pedal_Tog, 0.0f },
    };
    realtime_check::reset();
    {
        p->parameterList.audioThreads_.enter();
        const realtime_check::AudioSpan span;
        for (const auto& [id, value] : changes)
            p->setParameterFromAudio (id, value);
    }
    EXPECT_TRUE (realtime_check::noViolation());
    EXPECT_EQ (p->controller.droppedCtrlMsgs.load(), 0u);
    p->parameterList.audioThreads_.leave();
}

TEST (ProcessorHostNotify, BendAndPedalFromHostMidiReachTheHostAfterTheDrain)
{
    auto p = makeReady();
    p->setParameterFromGUI (Pedal_Noise_Tog, 1.0f, nullptr);

    struct Case { const char* what; juce::MidiMessage message; int id; float stored; };
    const Case cases[] {
        { "bend up", juce::MidiMessage::pitchWheel (1, 16383), M_Pitch_Bend, 1.0f },
        { "bend down", juce::MidiMessage::pitchWheel (1, 0), M_Pitch_Bend, -1.0f },
        { "pedal press", juce::MidiMessage::controllerEvent (1, 64, 127), Hold_Pedal_Tog, 1.0f },
        { "pedal release", juce::MidiMessage::controllerEvent (1, 64, 0), Hold_Pedal_Tog, 0.0f },
    };
    for (const auto& c : cases)
    {
        HostEar ear (*p, c.id);
        renderWith (*p, c.message);
        EXPECT_FLOAT_EQ (p->parameterList.getParameter (c.id), c.stored) << c.what << ": stored in the block";
        EXPECT_EQ (ear.heard, 0) << c.what << ": the host is not told inside the block";

        EXPECT_GE (p->parameterList.drainHostNotifications(), 1) << c.what;
        EXPECT_EQ (ear.heard, 1) << c.what;
        EXPECT_FLOAT_EQ (ear.last, ear.host.getValue()) << c.what;
        EXPECT_EQ (p->parameterList.drainHostNotifications(), 0) << c.what << ": told once";
    }
}

TEST (ProcessorHostNotify, RiffPlayOnTheAudioThreadDefersTheHostAndTheMessageThreadTellsAtOnce)
{
    auto p = makeReady();
    juce::MidiBuffer none;
    renderBlock (*p, none);
    p->parameterList.audioThreads_.leave();

    p->setParameterFromGUI (Play_Mode, 2.0f, nullptr);
    HostEar ear (*p, Play_Mode);

    // Riff play on keeps the play mode; while it plays the message thread
    // changes it, which the host hears at once.
    p->parameterList.audioThreads_.enter();
    p->setParameterFromAudio (R_Play_Toggle, 1.0f);
    p->parameterList.audioThreads_.leave();
    p->setParameterFromGUI (Play_Mode, 1.0f, nullptr);
    EXPECT_EQ (ear.heard, 1);

    // Riff play off on the audio thread puts the play mode back: stored at
    // once, told on the drain.
    p->parameterList.audioThreads_.enter();
    p->setParameterFromAudio (R_Play_Toggle, 0.0f);
    p->parameterList.audioThreads_.leave();
    EXPECT_FLOAT_EQ (p->parameterList.getParameter (Play_Mode), 2.0f);
    EXPECT_EQ (ear.heard, 1);
    p->parameterList.drainHostNotifications();
    EXPECT_EQ (ear.heard, 2);
    EXPECT_FLOAT_EQ (ear.host.convertFrom0to1 (ear.last), 2.0f);

    // A host change after an audio-thread change and before the drain is
    // what the host is told: never the older value.
    p->parameterList.audioThreads_.enter();
    p->setParameterFromAudio (Play_Mode, 0.0f);
    p->parameterList.audioThreads_.leave();
    ear.host.setValueNotifyingHost (ear.host.convertTo0to1 (1.0f));
    const int before = ear.heard;
    p->parameterList.drainHostNotifications();
    EXPECT_EQ (ear.heard, before + 1);
    EXPECT_FLOAT_EQ (ear.host.convertFrom0to1 (ear.last), 1.0f);
}
