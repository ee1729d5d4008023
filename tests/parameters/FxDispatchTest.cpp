/*
 * Sends effect parameters through the parameter list and reads the outcome from the blocks of a
 * real rack joined to that list, so the path from id to block is tested whole. The calls share one
 * list and one rack and build on each other: the main equaliser is switched on first, so that the
 * bypass at the end has something to fade out.
 */
#include "ParameterListFixture.h"
#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FxDispatch, ParameterChangesReachTheRackBlocks)
{
    ParameterListFixture f;
    ZnFxModuleV1 rack (&f.instrument, f.list.get());
    ASSERT_EQ (f.list->fxModule_, &rack);
    auto& list = *f.list;

    list.setParameter (FX_Comp_Thres, -30.0f);
    EXPECT_EQ (rack.compressor.getThreshold(), -30.0f);
    EXPECT_TRUE (rack.compressor.hasPendingTable());

    list.setParameter (FX_EQ_Gain1, 6.0f); // band 1 is the peak at 1 kHz
    EXPECT_NEAR (rack.mainEQ.getFilter (0)->magnitudeResponse (2.0f * (float) M_PI * 1000.0f / 44100.0f), 6.0f, 0.05f);
    list.setParameter (202, 500.0f); // FX-ChannelEQ-1-Freq1
    EXPECT_EQ (rack.channelEQ1.getFrequency (0), 500.0f);
    list.setParameter (260, 10.0f); // FX-ChannelEQ-2-Freq2: limited to 20 Hz
    EXPECT_EQ (rack.channelEQ2.getFrequency (1), 20.0f);

    // Numbers in parameter names start at 1 and delay instances at 0, so Time3 lands on instance
    // 2.
    list.setParameter (137, 3.0f);    // FX-Delay-Time3
    EXPECT_EQ (rack.delay.instance (2).getSlaps(), 3);
    list.setParameter (147, -100.0f); // FX-Delay-Pan1
    EXPECT_EQ (rack.delay.instance (0).getLeftGain(), 1.0f);
    EXPECT_EQ (rack.delay.instance (0).getRightGain(), 0.0f);
    list.setParameter (124, 1.0f);    // FX-Delay-Activated2
    list.setParameter (130, 1.0f);    // FX-Delay-Enabled2
    EXPECT_TRUE (rack.delay.instance (1).activated.load());
    EXPECT_GE (rack.delay.getEnabledCount(), 1);

    list.setParameter (192, 0.0f); // FX-Reverb-Send: type 2 keeps its +11 dB
    // A stored send of 0 dB plus 11 dB gives 10^(11/20) = 3.548.
    EXPECT_NEAR (rack.reverb.getWetGain(), 3.5481339f, 1e-5);

    list.setParameter (FX_EQ_Toggle, 1.0f);
    EXPECT_TRUE (rack.mainEQ.on.load());
    EXPECT_EQ (rack.mainEQ.getState(), ZnEQV1::fadingIn);
    list.setParameter (FX_Bypassed, 0.0f); // bypassing fades the main equaliser out
    EXPECT_TRUE (rack.mainEQ.fading.load());
    EXPECT_TRUE (rack.shouldProcess());
}
