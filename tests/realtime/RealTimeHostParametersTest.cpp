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
            {
                const realtime_check::AudioSpan span;
                f.p->setParameterFromAudio (id, value);
            }
            f.render();
            EXPECT_TRUE (realtime_check::noViolation()) << "parameter " << id << " " << param->name_ << " set to " << value;
            realtime_check::reset();
        }
    }
}
