#include "dsp/ZnFxModuleV1.h"
#include "tests/TestNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Rack
{
    std::atomic<bool> bypass { true }, comp { false }, eq { false }, delay { false }, reverb { false };
    ZnFxModuleV1 rack { nullptr, nullptr };

    Rack() { rack.setSwitches ({ &bypass, &comp, &eq, &delay, &reverb }); }

    void run (std::vector<float>& l, std::vector<float>& r, int blockSize)
    {
        for (size_t s = 0; s < l.size(); s += (size_t) blockSize)
        {
            const size_t n = std::min ((size_t) blockSize, l.size() - s);
            float* ch[2] = { l.data() + s, r.data() + s };
            juce::dsp::AudioBlock<float> block (ch, 2, n);
            juce::dsp::ProcessContextReplacing<float> ctx (block);
            rack.process (ctx);
        }
    }

    /** One tap of the given slaps of 1/16 at 120 BPM, 4/4 (0.125 s per slap), no feedback. */
    void oneTap (int slaps)
    {
        delay = true;
        rack.delay.setGrid (4);
        rack.delay.setSlaps (0, slaps);
        rack.delay.updateBPM (120.0, 4);
        rack.delay.instance (0).setFeedbackPercent (0.0f);
        rack.delay.setSendDb (0.0f);
        rack.delay.setActivated (0, true);
        rack.delay.setEnabled (0, true);
    }
};

std::vector<float> noise (int n, uint32_t seed)
{
    return testNoise (n, seed, 0.4f);
}
} // namespace

TEST (EffectsRack, NothingSwitchedOnLeavesTheSignalBitExact)
{
    Rack t;
    const auto in = noise (3000, 1);
    auto l = in, r = noise (3000, 2);
    const auto rIn = r;
    t.run (l, r, 1300);
    EXPECT_EQ (l, in);
    EXPECT_EQ (r, rIn);
    EXPECT_EQ (t.rack.getSubBlockSize(), 512);
    std::vector<float> none;
    t.run (none, none, 1); // an empty chunk does nothing
}

TEST (EffectsRack, DelayOnlyAddsTheReturnAtTheExactSample)
{
    for (int blockSize : { 1, 1300, 4096 })
    {
        Rack t;
        t.oneTap (1); // 0.125 s = 5512 samples
        ASSERT_EQ (t.rack.delay.instance (0).getLength(), 5512);
        std::vector<float> l (12000), r (12000);
        l[10] = 1.0f;
        r[10] = 0.5f;
        t.run (l, r, blockSize);
        for (int i = 0; i < 12000; ++i)
        {
            const float dryL = i == 10 ? 1.0f : 0.0f, dryR = i == 10 ? 0.5f : 0.0f;
            const float echo = i == 10 + 5512 ? 1.0f : 0.0f;
            ASSERT_FLOAT_EQ (l[(size_t) i], dryL + echo) << blockSize << " " << i;
            ASSERT_FLOAT_EQ (r[(size_t) i], dryR + 0.5f * echo) << blockSize << " " << i;
        }
    }
}

TEST (EffectsRack, DelayOnWithoutTapsEndsAfterTheEqualiser)
{
    Rack t;
    t.delay = true;
    const auto in = noise (2048, 3);
    auto l = in, r = in;
    t.run (l, r, 512);
    EXPECT_EQ (l, in);
}

TEST (EffectsRack, ReverbOnlyIsTheDryPlusTheConvolvedSend)
{
    Rack t;
    t.reverb = true;
    t.rack.reverb.setOn (true);
    t.rack.reverb.setSendDb (-60.0f);
    t.rack.reverb.setVolumeDb (-60.0f); // wet gain 0: output = dry while the convolution runs
    const auto in = noise (3000, 4);
    auto l = in, r = in;
    t.run (l, r, 700);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (l[i], in[i]);

    t.rack.reverb.setVolumeDb (0.0f);
    t.rack.reverb.setSendDb (0.0f);
    auto a = noise (44100, 5), b = a;
    const auto dry = a;
    t.run (a, b, 512);
    double diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff += std::abs (a[i] - dry[i]);
    EXPECT_GT (diff, 1.0); // the reverb is heard once its send is up
}

TEST (EffectsRack, BypassOffFadesTheReverbThenTheHookSkipsTheRack)
{
    Rack t;
    t.reverb = true;
    t.rack.reverb.setOn (true);
    ASSERT_TRUE (t.rack.shouldProcess());
    t.bypass = false;
    t.rack.reverb.startFadeOut(); // what the dispatch does for FX-Bypassed off while the reverb is on
    EXPECT_TRUE (t.rack.shouldProcess());
    auto l = noise (44100 / 4, 6), r = l;
    while (t.rack.shouldProcess())
        t.run (l, r, 512);
    EXPECT_FALSE (t.rack.reverb.isFadingOut());
    EXPECT_FALSE (t.rack.shouldProcess()); // from here on the hook leaves the signal as it is
}

TEST (EffectsRack, TheCompressorFollowsTheSignalAndItsCurveWhileOff)
{
    // Switched off, the compressor leaves the signal as it is, but follows it with the curve in
    // use (a new table is taken up), so that switching it on finds its gain settled.
    Rack t;
    const auto in = noise (1024, 7);
    auto l = in, r = l;
    t.run (l, r, 512);
    EXPECT_EQ (l, in);
    EXPECT_FALSE (t.rack.compressor.hasPendingTable());
    EXPECT_NE (t.rack.compressor.getTable(), nullptr);
    t.rack.compressor.setThreshold (-30.0f);
    l = in;
    r = in;
    t.run (l, r, 512);
    EXPECT_EQ (l, in);
    EXPECT_FALSE (t.rack.compressor.hasPendingTable());
    t.comp = true;
    t.run (l, r, 512);
    EXPECT_FALSE (t.rack.compressor.hasPendingTable());
    ASSERT_NE (t.rack.compressor.getTable(), nullptr);
    EXPECT_NEAR (20.0 * std::log10 (t.rack.compressor.staticGain (1.0)), -30.0 + 30.0 / 4.0, 1e-3);

    // A loud sine comes out quieter once the gain has settled.
    std::vector<float> s (44100), s2;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.9f * (float) std::sin (0.05 * (double) i);
    s2 = s;
    auto sr = s;
    t.run (s, sr, 333);
    EXPECT_LT (std::abs (s[44000]) + std::abs (s[44010]) + std::abs (s[44020]), 0.5f * (std::abs (s2[44000]) + std::abs (s2[44010]) + std::abs (s2[44020])));
}

TEST (EffectsRack, ReInitFollowsTheEngineRateAndKeepsLinesWhenUnchanged)
{
    Rack t;
    t.rack.setEngineRate (48000.0f);
    t.rack.reInit (false);
    EXPECT_EQ (t.rack.delay.getSampleRate(), 48000.0f);
    EXPECT_EQ (t.rack.reverb.getSampleRate(), 48000.0);
    EXPECT_EQ (t.rack.mainEQ.getSampleRate(), 48000.0f);
    EXPECT_EQ (t.rack.channelEQ2.getSampleRate(), 48000.0f);
    t.oneTap (1); // 6000 samples at 48 kHz
    std::vector<float> l (3000), r (3000);
    l[0] = 1.0f;
    t.run (l, r, 512);
    t.rack.reInit (false); // same rate: the impulse stays in the line
    std::vector<float> l2 (4000), r2 (4000);
    t.run (l2, r2, 512);
    EXPECT_FLOAT_EQ (l2[3000], 1.0f);

    t.rack.reInit (true);
    EXPECT_EQ (t.rack.delay.getSampleRate(), 44100.0f);
    EXPECT_EQ (t.rack.delay.instance (0).getLength(), 5512);
}

TEST (EffectsRack, ChannelEqualiserIndexPicksItsEqualiserOverEveryFrame)
{
    // Index 0 is the microphone bus's equaliser, 1 the DI bus's; others run nothing.
    for (int index : { 0, 1 })
    {
        Rack t;
        auto& eq = index == 0 ? t.rack.channelEQ1 : t.rack.channelEQ2;
        auto& other = index == 0 ? t.rack.channelEQ2 : t.rack.channelEQ1;
        eq.setParam (0, eqEnabled, 0.0f);   // no working band: the output gain alone
        std::vector<float> settleL (2205 + 4410 + 100), settleR (settleL.size());
        float* s[2] = { settleL.data(), settleR.data() };
        t.rack.processChannelEq (index, s, (int) settleL.size());
        eq.setOutputGainDb (6.0f);
        // The new gain glides in over a few milliseconds (5 ms: 221 samples at 44.1 kHz).
        t.rack.processChannelEq (index, s, 221);

        const auto in = noise (1300, 3);
        auto l = in, r = in;
        float* ch[2] = { l.data(), r.data() };
        t.rack.processChannelEq (index, ch, 1300);   // longer than one equaliser block
        for (size_t k = 0; k < in.size(); ++k)
        {
            ASSERT_FLOAT_EQ (l[k], in[k] * std::pow (10.0f, 0.3f)) << index << " frame " << k;
            ASSERT_FLOAT_EQ (r[k], in[k] * std::pow (10.0f, 0.3f)) << index << " frame " << k;
        }

        for (int outside : { -1, 2 })
        {
            auto l2 = in, r2 = in;
            float* ch2[2] = { l2.data(), r2.data() };
            t.rack.processChannelEq (outside, ch2, 1300);
            EXPECT_EQ (l2, in) << outside;
        }

        eq.fading = true;
        other.fading = false;
        EXPECT_TRUE (t.rack.channelEqFadingOut (index));
        EXPECT_FALSE (t.rack.channelEqFadingOut (1 - index));
        EXPECT_FALSE (t.rack.channelEqFadingOut (2));
    }
}

TEST (EffectsRack, ProcessRackIsTheChainOverBothChannels)
{
    // Through the configurator's entry, a delay tap lands as through `process`.
    Rack viaHook, direct;
    viaHook.oneTap (1);
    direct.oneTap (1);
    std::vector<float> l1 (6000), r1 (6000);
    l1[3] = 1.0f;
    r1[3] = -0.5f;
    auto l2 = l1, r2 = r1;
    float* ch[2] = { l1.data(), r1.data() };
    viaHook.rack.processRack (ch, 6000);
    direct.run (l2, r2, 6000);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
    EXPECT_NE (l1[3 + 5512], 0.0f);
    EXPECT_TRUE (viaHook.rack.rackHasWork()) << "the bypass switch is on";
    viaHook.bypass = false;
    EXPECT_FALSE (viaHook.rack.rackHasWork());
}
