// Host automation of every parameter the processor publishes, applied on the
// audio thread between blocks as the VST3 wrapper applies it, never makes
// the audio thread wait: work a change needs beyond storing a value is left
// for the message thread.
#include "realtime/RealTimeProcessorFixture.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"

using namespace realtime_test;

namespace
{
/** The id a published parameter carries (its parameter ID is the number). */
int idOf (juce::AudioProcessorParameter& param)
{
    const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&param);
    return withId != nullptr ? withId->paramID.getIntValue() : -1;
}

/** Switches every effect and every part of one on (message thread), so that
    the changes of the sweep reach effects that process. */
void switchEveryEffectOn (Qel2AudioProcessor& p)
{
    for (int id = FX_Bypassed + 1; id <= FX_ChannelEQ_2_Enabled8; ++id)
        if (auto* param = p.parameterList.getParam (id); param != nullptr && param->kind_ == ZnParam::kindBool)
            p.setParameterFromGUI (id, 1.0f, nullptr);
    p.parameterList.drainDeferredChanges();
}
} // namespace

TEST (RealTimeHostParameters, EveryParameterAutomatedOnTheAudioThreadNeverMakesItWait)
{
    REQUIRE_REALTIME_DETECTOR();
    struct Pass { const char* state; bool effectsOn; };
    for (const Pass pass : { Pass { "as the processor starts", false }, Pass { "every effect on", true } })
    {
        SCOPED_TRACE (pass.state);
        RealTimeProcessor f;
        if (pass.effectsOn)
        {
            switchEveryEffectOn (*f.p);
            ASSERT_TRUE (f.p->fxModule.mainEQ.on.load());
            ASSERT_TRUE (f.p->fxModule.reverb.isOn());
            ASSERT_EQ (f.p->fxModule.delay.getEnabledCount(), ZnDelayV1::numInstances);
        }
        // A note sounds throughout, so changes reach playing voices and
        // effects with a signal in them.
        f.render ({ { RealTimeProcessor::on (40), 0 } });
        realtime_check::reset();

        for (auto* param : f.p->getParameters())
        {
            const auto name = juce::String (idOf (*param)) + " " + param->getName (64);
            // Lowest, highest, middle, then back to where it was, so the
            // next parameter starts from the pass's state.
            const float before = param->getValue();
            for (const float value : { 0.0f, 1.0f, 0.5f, before })
            {
                f.automate (*param, value);
                f.render();
                EXPECT_TRUE (realtime_check::noViolation()) << "parameter " << name << " set to " << value;
                realtime_check::reset();
            }
        }
    }
}

// A MIDI controller learned to a parameter (any id, published to the host or
// not) changes it on the audio thread through setParameterFromAudio, with the
// natural value the controller map converts to.
TEST (RealTimeHostParameters, EveryParameterAMidiControllerReachesChangesWithoutMakingTheAudioThreadWait)
{
    REQUIRE_REALTIME_DETECTOR();
    RealTimeProcessor f;
    switchEveryEffectOn (*f.p);
    f.render ({ { RealTimeProcessor::on (40), 0 } });
    realtime_check::reset();

    auto& list = f.p->parameterList;
    for (int id = 0; id < XRDParameterList::numParameters; ++id)
    {
        auto* param = list.getParam (id);
        if (param == nullptr)
            continue;
        const float before = list.getParameter (id);
        for (const float value : { param->min_, param->max_, 0.5f * (param->min_ + param->max_), before })
        {
            f.onAudioThread ([&] {
                const realtime_check::AudioSpan span;
                f.p->setParameterFromAudio (id, value);
            });
            f.render();
            EXPECT_TRUE (realtime_check::noViolation()) << "parameter " << id << " " << param->name_ << " set to " << value;
            realtime_check::reset();
        }
    }
}

// The VST3 wrapper applies a block's parameter changes on the host's audio
// thread before it calls processBlock, so right after a preparation (and
// after a switch between offline and real-time rendering, which prepares
// anew) the changes of the first block come on a thread the processor does
// not know yet. The equaliser's redesign and the compressor's tables are
// left all the same: to the message thread in real time, to the block
// itself offline, where the change applies at the block that brings it.
TEST (RealTimeHostParameters, ChangesBeforeTheFirstBlockAfterAPreparationNeverMakeTheAudioThreadWait)
{
    REQUIRE_REALTIME_DETECTOR();
    RealTimeProcessor f;
    switchEveryEffectOn (*f.p);
    auto& list = f.p->parameterList;
    auto& rack = f.p->fxModule;
    auto hostParam = [&f] (int id) -> juce::AudioProcessorParameter*
    {
        for (auto* param : f.p->getParameters())
            if (idOf (*param) == id)
                return param;
        return nullptr;
    };
    auto* const frequencyParam = hostParam (FX_EQ_Freq3);
    auto* const ratioParam = hostParam (FX_Comp_Ratio);
    ASSERT_NE (frequencyParam, nullptr) << "FX-EQ-Freq3 is published to the host";
    ASSERT_NE (ratioParam, nullptr) << "FX-Comp-Ratio is published to the host";
    auto& frequency = *frequencyParam;
    auto& ratio = *ratioParam;
    constexpr int band3 = FX_EQ_Freq3 - FX_EQ_Freq1;

    struct Preparation { const char* what; bool offline; float frequency, ratio; };
    const Preparation preparations[] = {
        { "the first real-time block after a preparation", false, 0.8f, 0.9f },
        { "the first offline block after a switch to offline", true, 0.3f, 0.2f },
        { "the first real-time block after a switch back", false, 0.6f, 0.5f },
    };
    for (const auto& prep : preparations)
    {
        SCOPED_TRACE (prep.what);
        // The host prepares on its message thread, as a VST3 host's
        // setupProcessing does: the rendering mode, then the preparation.
        f.p->setNonRealtime (prep.offline);
        f.p->prepareToPlay (RealTimeProcessor::rate, RealTimeProcessor::blockFrames);
        realtime_check::reset();

        f.automate (frequency, prep.frequency);
        f.automate (ratio, prep.ratio);
        EXPECT_TRUE (realtime_check::noViolation()) << realtime_check::describe (realtime_check::report());
        const float wantedFrequency = list.getParameter (FX_EQ_Freq3);
        const float wantedRatio = list.getParameter (FX_Comp_Ratio);

        // The block those changes belong to; the detector fails it in real time.
        juce::MidiBuffer midi;
        f.onAudioThread ([&] { processor_test::renderBlock (*f.p, midi, RealTimeProcessor::blockFrames); });
        if (! prep.offline)
        {
            EXPECT_TRUE (realtime_check::noViolation()) << realtime_check::describe (realtime_check::report());
            f.messageThreadTurn();   // the message thread's turn carries the work out
        }
        EXPECT_FLOAT_EQ (rack.mainEQ.getFrequency (band3), wantedFrequency);
        EXPECT_FLOAT_EQ (rack.compressor.getRatio(), wantedRatio);
        f.render ({ { RealTimeProcessor::on (40), 0 } }, 2);
    }
    f.p->setNonRealtime (false);
}
