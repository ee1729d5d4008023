// The configurator's voice hook over runs of frames: the same frames as the
// per-frame hook, and only while every smoother the voice reads is at rest.
#include "engine/VoiceEngineFixture.h"
#include "engine/ZnSample.h"
#include "parameters/ParameterListFixture.h"
#include "plugin/QELConfigurator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct BlockHooks
{
    BlockHooks() : configurator (&engine, params.list.get()), engine (false, 256, 64) { engine.configurator = &configurator; }

    ZnParamFloat& param (int id) { return params.list->floatParam (id); }

    /** Brings every smoother the voice hook reads to rest. */
    void settle()
    {
        for (int i = 0; i < 20000; ++i)
            for (int id : smoothed)
                param (id).nextSmoothed();
    }

    ZnVoice* voice (int bus, ZnSample* sample)
    {
        auto* v = engine.module->voices[(size_t) bus].get();
        v->complementIndex = bus;
        v->sample = sample;
        return v;
    }

    static constexpr int smoothed[] { M_Mic_1_Vol, M_Mic_2_Vol, M_DI_Vol, M_FA_Gain, M_FR_Gain,
                                      M_Rel_Gain, M_Fx_Gain, M_Acc_Gain };
    ParameterListFixture params;
    QELConfigurator configurator;
    VoiceEngine engine;
};
} // namespace

TEST (QELConfiguratorBlock, RunsEqualTheFrameHookForEveryRouteAndGroup)
{
    BlockHooks h;
    const float values[] { 0.9f, 0.45f, 0.7f, 0.35f, 0.55f, 0.6f, 0.4f, 0.65f };
    for (size_t i = 0; i < std::size (BlockHooks::smoothed); ++i)
        h.param (BlockHooks::smoothed[i]).setParamValue (values[i]);
    h.settle();

    // Plain, string buzz, fret noise, fret release, legato, finger release,
    // scratch, body slap, slap noise, wheel threshold.
    const int groups[] { 7, 2, 10, 13, 18, 41, 44, 60, 63, 81 };
    std::vector<float> left (64), right (64);
    for (int mode = 0; mode < 4; ++mode)
        for (int bus = 0; bus < 3; ++bus)
            for (int g : groups)
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << ", bus " << bus << ", group " << g);
                h.params.list->intParam (M_Sound_Mode).setParamValue ((float) mode);
                // No voice sounds: the chunk's end takes the mode at once.
                h.configurator.configSoundMode (nullptr, 0, nullptr, 0);
                ZnSample sample;
                sample.info.groupId = g;
                auto* v = h.voice (bus, &sample);
                ASSERT_TRUE (h.configurator.voiceHookIsSteady (v));
                for (size_t i = 0; i < left.size(); ++i)
                {
                    left[i] = std::sin (0.3f * (float) i);
                    right[i] = std::cos (0.2f * (float) i);
                }
                auto l = left, r = right;
                h.configurator.configVoiceBlock (l.data(), r.data(), (int) l.size(), &sample, v);
                for (size_t i = 0; i < left.size(); ++i)
                {
                    float fl = left[i], fr = right[i];
                    h.configurator.configVoiceSamples1 (fl, fr, &sample, v);
                    ASSERT_EQ (l[i], fl) << "frame " << i;
                    ASSERT_EQ (r[i], fr) << "frame " << i;
                }
            }
}

TEST (QELConfiguratorBlock, AMovingSmootherStopsRunsOnlyForTheVoicesThatReadIt)
{
    struct Row
    {
        int moved;      // the setting that changes
        int mode;
        int bus;
        int group;
        bool steady;    // the voice hook stays steady
    };
    const Row rows[] {
        { M_Mic_1_Vol, 0, 0, 7, false },
        { M_Mic_2_Vol, 2, 0, 7, false },   // read in every mode of the main bus
        { M_Mic_2_Vol, 0, 1, 7, true },    // a DI voice reads only the DI volume
        { M_DI_Vol, 0, 1, 7, false },
        { M_DI_Vol, 1, 1, 7, true },       // mode 1 silences the DI without reading it
        { M_DI_Vol, 0, 0, 7, true },
        { M_FA_Gain, 0, 0, 10, false },
        { M_FA_Gain, 0, 0, 7, true },
        { M_FR_Gain, 0, 0, 13, false },
        { M_Rel_Gain, 0, 1, 41, false },
        { M_Fx_Gain, 0, 0, 81, false },
        { M_Fx_Gain, 0, 0, 61, false },
        { M_Acc_Gain, 0, 0, 64, false },
        { M_Acc_Gain, 0, 0, 2, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "setting " << row.moved << ", mode " << row.mode << ", bus " << row.bus
                                         << ", group " << row.group);
        BlockHooks h;
        for (int id : BlockHooks::smoothed)
            h.param (id).setParamValue (0.5f);
        h.settle();
        h.params.list->intParam (M_Sound_Mode).setParamValue ((float) row.mode);
        h.param (row.moved).setParamValue (0.8f);
        ZnSample sample;
        sample.info.groupId = row.group;
        EXPECT_EQ (h.configurator.voiceHookIsSteady (h.voice (row.bus, &sample)), row.steady);
    }
}
