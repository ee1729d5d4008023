// The effect views' meter queues while an audio thread runs the rack with
// the compressor, the delay and the reverb on and watched: the views' timers
// pop them, and the views' clears (watching off, the queues emptied,
// watching on again) come in the middle of the audio side's writes. Every
// value read is a level or gain the feed can give, and the queues work as
// before afterwards.
#include "DispatchFixture.h"
#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"
#include "tests/TestNoise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace
{
/** The rack on a live parameter list, every effect on and heard. */
struct WatchedRack : DispatchFixture
{
    WatchedRack()
    {
        dispatchDefaults();
        rack.reInit (true);
        const std::pair<int, float> settings[] = { { FX_Bypassed, 1.0f },         { FX_Comp_Toggle, 1.0f },    { FX_Comp_Thres, -30.0f },
                                                   { FX_Delay_Toggle, 1.0f },     { FX_Delay_Activated1, 1.0f }, { FX_Delay_Enabled1, 1.0f },
                                                   { FX_Delay_Send, 0.0f },       { FX_Reverb_Toggle, 1.0f },  { FX_Reverb_Send, 0.0f } };
        for (const auto& [id, value] : settings)
            set (id, value);
    }

    void watch (bool on)
    {
        rack.compressor.history.watching = on;
        rack.delay.history.watching = on;
        rack.reverb.watching = on;
    }

    /** The views' clear: the feed stopped first, then the queues emptied through their reader side. */
    void clearAsTheViewsDo()
    {
        watch (false);
        rack.compressor.history.resetQueues();
        rack.delay.history.resetQueues();
        for (auto* q : { &rack.reverb.inputL, &rack.reverb.inputR, &rack.reverb.outputL, &rack.reverb.outputR })
            q->reset();
    }

    /** Renders one block of 512 frames of noise. */
    void renderBlock (std::vector<float>& l, std::vector<float>& r)
    {
        float* ch[2] = { l.data(), r.data() };
        juce::dsp::AudioBlock<float> block (ch, 2, l.size());
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.process (context);
    }

    ZnFxModuleV1 rack { &instrument, list.get() };
};

bool validDb (float v) { return std::isfinite (v) && v >= -200.0f && v <= 40.0f; }
/** A gain reduction in dB, or the empty queue's answer. */
bool validGainReduction (ZnGRHistory& q, float v) { return v == q.getEmptyValue() || (v >= -100.0f && v <= 0.0f); }

/** The fill levels of the fifteen queues. */
std::vector<int> sizes (ZnFxModuleV1& rack)
{
    auto& c = rack.compressor.history;
    auto& d = rack.delay.history;
    auto& r = rack.reverb;
    return { c.gainReduction.getSize(), c.inputL.getSize(), c.inputR.getSize(), c.outputL.getSize(), c.outputR.getSize(),
             d.inputL.getSize(), d.inputR.getSize(), d.returnL.getSize(), d.returnR.getSize(), d.sendL.getSize(),
             d.sendR.getSize(), r.inputL.getSize(), r.inputR.getSize(), r.outputL.getSize(), r.outputR.getSize() };
}

/** The timers' pops, one value from every queue; false when a value is not one the feed gives. */
bool popAll (ZnFxModuleV1& rack)
{
    auto& c = rack.compressor.history;
    auto& d = rack.delay.history;
    auto& r = rack.reverb;
    bool valid = validGainReduction (c.gainReduction, c.gainReduction.getValue());
    for (auto* q : { &c.inputL, &c.inputR, &c.outputL, &c.outputR, &d.inputL, &d.inputR, &d.sendL, &d.sendR,
                     &r.inputL, &r.inputR, &r.outputL, &r.outputR })
        valid = validDb (q->getValue()) && valid;
    for (auto* q : { &d.returnL, &d.returnR })
    {
        std::pair<float, float> levelAndGain;
        q->getValue (levelAndGain);
        valid = validDb (levelAndGain.first) && validDb (levelAndGain.second) && valid;
    }
    return valid;
}
} // namespace

TEST (EffectMeterFeedsConcurrent, ViewClearsWhileTheRackFeedsLeaveValidQueues)
{
    WatchedRack f;
    ASSERT_TRUE (f.rack.shouldProcess());
    f.watch (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        auto l = testNoise (512, 11, 0.5f), r = testNoise (512, 12, 0.5f);
        const auto inL = l, inR = r;
        while (! stop.load())
        {
            l = inL;
            r = inR;
            f.renderBlock (l, r);
            ++blocks;
        }
    });

    // The message thread: timer pops, and now and then a clear and a new watch.
    bool valid = true;
    int clears = 0;
    for (int round = 0; round < 600 || blocks.load() < 200; ++round)
    {
        valid = popAll (f.rack) && valid;
        if (round % 20 == 19)
        {
            f.clearAsTheViewsDo();
            ++clears;
            std::this_thread::yield();
            f.watch (true);
        }
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (valid) << "a value read during the run is no level or gain the feed gives";
    EXPECT_GT (clears, 0);

    // Afterwards: a clear leaves every queue empty, and a new watch fills
    // every one of them again with levels of the noise.
    f.clearAsTheViewsDo();
    EXPECT_EQ (sizes (f.rack), std::vector<int> (15, 0));
    EXPECT_EQ (f.rack.compressor.history.inputL.getValue(), CompHistory::floorDb);
    f.watch (true);
    auto l = testNoise (512, 13, 0.5f), r = testNoise (512, 14, 0.5f);
    for (int b = 0; b < 8; ++b)
        f.renderBlock (l, r);
    for (int n : sizes (f.rack))
        EXPECT_GT (n, 0);
    for (auto* q : { &f.rack.compressor.history.inputL, &f.rack.delay.history.inputL, &f.rack.reverb.inputL })
    {
        const float level = q->getValue();
        EXPECT_GT (level, -60.0f) << "the noise is heard";
        EXPECT_LT (level, 0.0f);
    }
    EXPECT_TRUE (popAll (f.rack));
    f.watch (false);
}
