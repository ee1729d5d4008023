// Host automation and learned controllers while states are restored: a host
// thread moves host parameters every millisecond (their setValue, as a host's
// automation does), the audio thread moves a learned controller every third
// block with notes sounding, and the message thread restores states or, where
// a row says so, the host thread restores them between its moves while the
// editor chooses reverb responses on the message thread. Each change reaches
// what the render reads without a data race, and once the threads are done,
// what plays is what was set last.
#include "tests/plugin/HostThreadsFixture.h"
#include "foundation/XRDParametersEnum.h"
#include "engine/ZnVoice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace processor_test;

class HostAutomationConcurrent : public HostThreadsFixture
{
};

namespace
{
constexpr int learnedController = 21;

float dbGain (float db)
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

float parameter (Qel2AudioProcessor& p, int id)
{
    return p.parameterList.getParameter (id);
}

/** Every sounding voice's release follows the Hold Pedal as it stands. */
void expectVoicesFollowThePedal (Qel2AudioProcessor& p)
{
    const bool pedal = parameter (p, Hold_Pedal_Tog) > 0.5f;
    const auto& pool = p.instrument.audioModule;
    int sounding = 0;
    for (int v = 0; v < pool.voiceCount; ++v)
    {
        const auto* voice = pool.voices[(size_t) v].get();
        if (voice == nullptr || ! voice->active.load())
            continue;
        ++sounding;
        const auto& envelope = voice->envelope;
        EXPECT_EQ (envelope.longRelease, pedal) << "voice " << v;
        if (voice->fastReleased)
            continue;   // retriggered or stolen since the pedal's walk: it fades with its own release
        const float seconds = pedal ? 90.0f : envelope.releaseTime;
        EXPECT_FLOAT_EQ (envelope.releaseCoef, 1.0f - std::exp (-1.0f / (seconds * p.instrument.engineRate))) << "voice " << v;
    }
    EXPECT_GT (sounding, 0) << "no voice sounds: the pedal was not tried on any";
}

/** The reverb's wet gain is the one of its send, volume and response as they stand. */
void expectReverbWetGainOfItsSettings (Qel2AudioProcessor& p)
{
    const auto& reverb = p.fxModule.reverb;
    const int type = reverb.getIRType();
    float expected = dbGain (parameter (p, FX_Reverb_Send) + parameter (p, FX_Reverb_VolumeGain));
    if (type >= 0 && type < ZnReverbV1::numBuiltIn)
        expected *= ZnReverbV1::irGains[(size_t) type];
    EXPECT_EQ (type, (int) parameter (p, FX_Reverb_IRType));
    EXPECT_NEAR (reverb.getWetGain(), expected, 1e-5f * std::max (1.0f, expected));
}

/** The equaliser's output gain, the first delay line's feedback and pan. */
void expectEqualiserAndDelayLineSettings (Qel2AudioProcessor& p)
{
    EXPECT_NEAR (p.fxModule.mainEQ.getOutputGain(), dbGain (parameter (p, FX_EQ_MakeupGain)), 1e-5f);
    const auto& line = p.fxModule.delay.instance (0);
    EXPECT_FLOAT_EQ (line.getFeedback(), parameter (p, FX_Delay_Feedback1) * 0.01f);
    const float pan = parameter (p, FX_Delay_Pan1) * 0.01f;
    EXPECT_FLOAT_EQ (line.getLeftGain(), pan > 0.0f ? std::abs (1.0f - pan) : 1.0f) << "pan " << pan;
    EXPECT_FLOAT_EQ (line.getRightGain(), pan > 0.0f ? 1.0f : std::abs (1.0f + pan)) << "pan " << pan;
}

/** The compressor's attack (its coefficient at the engine rate) and makeup, and the delay's sends. */
void expectCompressorAndDelaySends (Qel2AudioProcessor& p)
{
    auto& comp = p.fxModule.compressor;
    const double attack = CfAttRelEnvelope::attackFactor * parameter (p, FX_Comp_AttackTime);
    EXPECT_DOUBLE_EQ (comp.gainEnvelope.attack().getTc(), attack);
    EXPECT_DOUBLE_EQ (comp.gainEnvelope.attack().getCoeff(),
                      EnvelopeDetectorV1::coefficientFor (attack, (double) p.ctrlModule.sampleRate));
    EXPECT_NEAR (comp.makeupGain.load(), (double) dbGain (parameter (p, FX_Comp_MakeupGain)), 1e-5);
    auto& delay = p.fxModule.delay;
    EXPECT_NEAR (delay.getDelaySend(), dbGain (parameter (p, FX_Delay_Send)) * delay.getCountFactor(), 1e-6f);
    EXPECT_NEAR (delay.getReverbSend(), dbGain (parameter (p, FX_Delay_Send_Reverb)) * delay.getCountFactor(), 1e-6f);
}
} // namespace

TEST_F (HostAutomationConcurrent, HostThreadAndLearnedControllersWhileTheMessageThreadRestores)
{
    struct Case
    {
        const char* what;
        std::vector<int> hostIds;   // set by the host thread's setValue every millisecond
        int learnedId;              // the learned controller's parameter, on the audio thread
        bool hostRestores;          // the host thread restores; the editor chooses responses meanwhile
        void (*expectSettled) (Qel2AudioProcessor&);
    };
    const Case cases[] {
        { "the hold pedal from the host while a learned controller moves the equaliser", { Hold_Pedal_Tog },
          FX_EQ_MakeupGain, false, expectVoicesFollowThePedal },
        { "the hold pedal from the host and from a learned controller", { Hold_Pedal_Tog }, Hold_Pedal_Tog, false,
          expectVoicesFollowThePedal },
        { "the reverb's send learned and its volume restored by the host, while the editor chooses responses",
          { FX_Delay_Send }, FX_Reverb_Send, true, expectReverbWetGainOfItsSettings },
        { "the equaliser's output and a delay line's feedback automated, its pan learned",
          { FX_EQ_MakeupGain, FX_Delay_Feedback1 }, FX_Delay_Pan1, false, expectEqualiserAndDelayLineSettings },
        { "the compressor's attack and makeup and the delay send automated, the send to the reverb learned",
          { FX_Comp_AttackTime, FX_Comp_MakeupGain, FX_Delay_Send }, FX_Delay_Send_Reverb, false, expectCompressorAndDelaySends },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = makeLive();
        // Every effect in the chain, so that the render reads what the changes write.
        for (const int id : { FX_Comp_Toggle, FX_EQ_Toggle, FX_Delay_Toggle, FX_Delay_Activated1, FX_Delay_Enabled1, FX_Reverb_Toggle })
            p->setParameterFromGUI (id, 1.0f, nullptr);

        // Two states whose values of the rows' ids differ.
        juce::MemoryBlock states[2];
        for (int i = 0; i < 2; ++i)
        {
            for (const int id : c.hostIds)
                p->setParameterFromGUI (id, p->parameterList.convertFromNormValue (id, i == 0 ? 0.2f : 0.9f), nullptr);
            p->setParameterFromGUI (FX_Reverb_VolumeGain, i == 0 ? -12.0f : 3.0f, nullptr);
            p->setParameterFromGUI (c.learnedId, p->parameterList.convertFromNormValue (c.learnedId, i == 0 ? 0.8f : 0.1f), nullptr);
            states[i] = chunkOf (*p);
        }

        p->parameterList.controllerSlot (4 + learnedController).store (c.learnedId);
        const auto audio = startAudio (*p, learnedController);

        runAtOnce ({ [&] (int round)
                     {
                         if (c.hostRestores && round % 8 == 0)
                             restore (*p, states[(round / 8) % 2]);
                         for (size_t k = 0; k < c.hostIds.size(); ++k)
                         {
                             auto* host = p->parameterList.getParam (c.hostIds[k])->hostParameter_;
                             ASSERT_NE (host, nullptr) << c.hostIds[k];
                             host->setValue ((float) ((round * 7 + (int) k * 3) % 11) / 10.0f);
                         }
                         std::this_thread::sleep_for (std::chrono::milliseconds (1));
                     } },
                   [&] (int round)
                   {
                       if (! c.hostRestores)
                           restore (*p, states[round % 2]);
                       else
                           p->setParameterFromGUI (FX_Reverb_IRType, (float) (round % 4), nullptr);
                   });

        // The compressor's makeup, automated up to its largest value, raises
        // a sound signal's bound by as much.
        const bool makeupAutomated = std::find (c.hostIds.begin(), c.hostIds.end(), (int) FX_Comp_MakeupGain) != c.hostIds.end();
        const float makeup = makeupAutomated ? dbGain (p->parameterList.getParam (FX_Comp_MakeupGain)->max_) : 1.0f;
        expectPlayingAfterTheRun (*audio, 24, 4.0f * makeup);
        p->parameterList.drainDeferredChanges();
        c.expectSettled (*p);
    }
}
