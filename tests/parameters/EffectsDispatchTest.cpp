#include "DispatchFixture.h"
#include "dsp/ZnFxModuleV1.h"
#include "tests/TestNoise.h"
#include "tests/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
/** A list with its rack, started as the processor starts them: every
    default dispatched, then the rack re-initialised at 44100 Hz. */
struct RackFixture : DispatchFixture
{
    RackFixture()
    {
        dispatchDefaults();
        rack.reInit (true);
    }

    /** Renders input through the rack the way the engine's hook does (only
        while the rack asks to run), in blocks of 512. */
    std::vector<float> render (const std::vector<float>& input)
    {
        auto l = input, r = input;
        for (size_t s = 0; s < l.size(); s += 512)
        {
            const size_t n = std::min<size_t> (512, l.size() - s);
            if (! rack.shouldProcess())
                continue;
            float* ch[2] = { l.data() + s, r.data() + s };
            juce::dsp::AudioBlock<float> block (ch, 2, n);
            juce::dsp::ProcessContextReplacing<float> ctx (block);
            rack.process (ctx);
        }
        return l;
    }

    ZnFxModuleV1 rack { &instrument, list.get() };
};

std::vector<float> noise (int n, uint32_t seed)
{
    return testNoise (n, seed, 0.5f);
}

double difference (const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d += std::abs ((double) a[i] - (double) b[i]);
    return d;
}

/** Renders fresh noise until the output differs from it (a new impulse
    response reaches the convolution on a background thread), at most ~2 s. */
double renderUntilChanged (RackFixture& f, uint32_t seed)
{
    double d = 0;
    for (int attempt = 0; attempt < 100 && d <= 1.0; ++attempt)
    {
        const auto in = noise (4410, seed + (uint32_t) attempt);
        d = difference (f.render (in), in);
        if (d <= 1.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return d;
}
} // namespace

TEST (EffectsDispatch, OutOfTableValuesAreLimited)
{
    RackFixture f;
    TraceCapture trace;
    auto logged = [&trace] (const char* prefix) { return trace.has (prefix); };
    struct Case { int id; float value; std::function<bool()> holds; const char* what; };
    const Case cases[] {
        { FX_EQ_FilterType1, 9, [&] { return logged ("set filter type:4"); }, "band type" },
        { FX_EQ_FilterType2, -3, [&] { return logged ("set filter type:0"); }, "band type" },
        { FX_EQ_Order1, 0, [&] { return logged ("set filter order:1"); }, "band order" },
        { FX_EQ_Order1, 12, [&] { return logged ("set filter order:6"); }, "band order" },
        { FX_Delay_Grid, 30, [&] { return f.rack.delay.instance (0).getGrid() == 17; }, "delay grid" },
        { FX_Delay_Time1, 0, [&] { return f.rack.delay.instance (0).getSlaps() == 1; }, "delay time" },
        { FX_Reverb_IRType, 9, [&] { return f.rack.reverb.getIRType() == 4; }, "impulse response" },
        { FX_Reverb_IRType, -3, [&] { return f.rack.reverb.getIRType() == 0; }, "impulse response" },
        { FX_Comp_Ratio, 0, [&] { return f.rack.compressor.getRatio() == 1.0f; }, "ratio" },
    };
    for (const auto& c : cases)
    {
        trace.lines.clear();
        f.set (c.id, c.value);
        EXPECT_TRUE (c.holds()) << c.what << " " << c.value;
        EXPECT_EQ (f.get (c.id), (float) (int) c.value) << c.what;   // the parameter keeps what was asked
    }
    EXPECT_GT (f.rack.delay.instance (0).getLength(), 1);
}

TEST (EffectsDispatch, RebuildsFromTheAudioThreadWaitForTheMessageThread)
{
    RackFixture f;
    const float threshold = f.rack.compressor.getThreshold();
    TraceCapture trace;
    const auto& lines = trace.lines;
    {
        AsAudioThread audio (*f.list);
        f.set (FX_Comp_Thres, threshold - 10.0f);    // builds a gain table: left for later
        f.set (FX_EQ_Gain1, 7.0f);                   // redesigns a filter: left for later
        f.set (FX_Delay_Pan1, -100.0f);              // plain numbers: at once
        f.set (FX_Delay_Feedback2, 20.0f);
    }
    EXPECT_EQ (f.get (FX_Comp_Thres), threshold - 10.0f);
    EXPECT_EQ (f.rack.compressor.getThreshold(), threshold);
    EXPECT_TRUE (lines.empty());
    EXPECT_EQ (f.rack.delay.instance (0).getRightGain(), 0.0f);
    EXPECT_FLOAT_EQ (f.rack.delay.instance (1).getFeedback(), 0.2f);

    EXPECT_EQ (f.list->drainDeferredChanges(), 2);
    EXPECT_EQ (f.rack.compressor.getThreshold(), threshold - 10.0f);
    EXPECT_TRUE (f.rack.compressor.hasPendingTable());
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_TRUE (lines[0].startsWith ("set filter gain:7")) << lines[0];
}

TEST (EffectsDispatch, WorkDoneAtOnceReplacesTheWorkLeftForTheSameParameter)
{
    // An audio thread leaves a threshold and a ratio; then the message
    // thread sets the threshold again, at once. The drain that follows must
    // not bring back the older threshold.
    RackFixture f;
    const float threshold = f.rack.compressor.getThreshold();
    {
        AsAudioThread audio (*f.list);
        f.set (FX_Comp_Thres, threshold - 10.0f);
        f.set (FX_Comp_Ratio, 4.0f);
    }
    f.set (FX_Comp_Thres, threshold - 20.0f);
    EXPECT_EQ (f.rack.compressor.getThreshold(), threshold - 20.0f);
    EXPECT_EQ (f.list->drainDeferredChanges(), 1);
    EXPECT_EQ (f.rack.compressor.getThreshold(), threshold - 20.0f);
    EXPECT_EQ (f.rack.compressor.getRatio(), 4.0f);
}

// A state load does its work at once on the thread that loads, even an audio
// thread; an audio thread's own changes while another thread loads are left
// for the message thread as ever.
TEST (EffectsDispatch, AStateLoadAppliesAtOnceOnTheLoadingThreadOnly)
{
    struct Case { const char* what; bool loadsHere; };
    for (const Case c : { Case { "the audio thread loads", true }, Case { "another thread loads", false } })
    {
        SCOPED_TRACE (c.what);
        RackFixture f;
        const float before = f.rack.compressor.getThreshold();
        int otherThread = 0;   // any id but this thread's
        f.list->loadingThread_ = c.loadsHere ? juce::Thread::getCurrentThreadId() : (juce::Thread::ThreadID) &otherThread;
        f.list->loading_ = true;
        AsAudioThread audio (*f.list);
        f.set (FX_Comp_Thres, -40.0f);
        EXPECT_EQ (f.rack.compressor.getThreshold(), c.loadsHere ? -40.0f : before);
        EXPECT_EQ (f.list->drainDeferredChanges(), c.loadsHere ? 0 : 1);
        EXPECT_EQ (f.rack.compressor.getThreshold(), -40.0f);
        f.list->loading_ = false;
        f.list->loadingThread_ = nullptr;
    }
}

TEST (EffectsDispatch, HostDenominatorAppliesWithoutTempoSync)
{
    RackFixture f;
    f.set (FX_Delay_BPMSync, 0.0f);
    f.set (FX_Delay_BPM, 100.0f);
    f.rack.updateHostTempo (90.0, 8);
    EXPECT_EQ (f.rack.delay.instance (0).getTempo(), 100.0);
    EXPECT_EQ (f.rack.delay.instance (0).getDenominator(), 8);
    f.set (FX_Delay_BPMSync, 1.0f);
    EXPECT_EQ (f.rack.delay.instance (0).getTempo(), 90.0);
}

TEST (EffectsDispatch, EachSwitchChangesTheSoundAndOffLeavesItDry)
{
    RackFixture f;
    // Every effect off, then let the fades end.
    for (int id : { FX_Comp_Toggle, FX_EQ_Toggle, FX_Delay_Toggle, FX_Reverb_Toggle })
        f.set (id, -1.0f);
    f.render (noise (44100, 1));
    const auto dryIn = noise (8192, 2);
    ASSERT_EQ (difference (f.render (dryIn), dryIn), 0.0);

    // What each effect needs to be heard beyond its switch.
    f.set (FX_Comp_Thres, -40.0f);
    f.set (FX_EQ_Gain3, 12.0f);
    f.set (FX_Delay_Activated1, 1.0f);
    f.set (FX_Delay_Enabled1, 1.0f);
    f.set (FX_Delay_Time1, 1.0f);
    f.set (FX_Delay_Send, 0.0f);
    f.set (FX_Reverb_Send, 0.0f);
    f.set (FX_Reverb_VolumeGain, 0.0f);

    for (int id : { FX_Comp_Toggle, FX_EQ_Toggle, FX_Delay_Toggle, FX_Reverb_Toggle })
    {
        f.set (id, 1.0f);
        EXPECT_GT (renderUntilChanged (f, 10u * (uint32_t) id), 1.0) << "switch " << id << " on";

        f.set (id, -1.0f);
        f.render (noise (44100, 3));   // fades and tails end
        const auto in = noise (8192, 4);
        EXPECT_EQ (difference (f.render (in), in), 0.0) << "switch " << id << " off";
    }
}

TEST (EffectsDispatch, MainParametersChangeTheSound)
{
    struct Case { int onSwitch; int id; float a, b; };
    const Case cases[] {
        { FX_Comp_Toggle, FX_Comp_Thres, -5.0f, -40.0f },
        { FX_EQ_Toggle, FX_EQ_Gain3, 0.0f, 12.0f },
        { FX_Delay_Toggle, FX_Delay_Send, -60.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        std::vector<float> outputs[2];
        for (int k = 0; k < 2; ++k)
        {
            RackFixture f;
            for (int id : { FX_Comp_Toggle, FX_EQ_Toggle, FX_Delay_Toggle, FX_Reverb_Toggle })
                f.set (id, id == c.onSwitch ? 1.0f : -1.0f);
            f.set (FX_Delay_Activated1, 1.0f);
            f.set (FX_Delay_Enabled1, 1.0f);
            f.set (FX_Delay_Time1, 1.0f);
            f.set (c.id, k == 0 ? c.a : c.b);
            f.render (noise (22050, 5));
            outputs[k] = f.render (noise (44100, 6));
        }
        EXPECT_GT (difference (outputs[0], outputs[1]), 1.0) << c.id;
    }
}

TEST (EffectsDispatch, BypassLetsTheRackFadeThenStop)
{
    // A switched-on compressor follows the signal while bypassed (the hook still runs), so that
    // switching the rack on finds its gain settled; either way the signal passes as it is.
    for (const float compressor : { -1.0f, 1.0f })
    {
        SCOPED_TRACE (compressor > 0.0f ? "compressor on" : "compressor off");
        RackFixture f;
        f.set (FX_Comp_Toggle, compressor);
        f.set (FX_EQ_Toggle, 1.0f);
        f.set (FX_Reverb_Toggle, 1.0f);
        f.render (noise (4410, 7));
        f.set (FX_Bypassed, -1.0f);
        EXPECT_TRUE (f.rack.mainEQ.fading.load());
        EXPECT_TRUE (f.rack.reverb.isFadingOut());
        EXPECT_TRUE (f.rack.shouldProcess());
        f.render (noise (44100, 8));
        EXPECT_EQ (f.rack.shouldProcess(), compressor > 0.0f);
        const auto in = noise (4096, 9);
        EXPECT_EQ (difference (f.render (in), in), 0.0);
    }
}

TEST (EffectsDispatch, SendLocksKeepTheSends)
{
    RackFixture f;
    f.set (FX_Delay_Activated1, 1.0f);
    f.set (FX_Delay_Enabled1, 1.0f);
    f.set (FX_Delay_Send, -6.0f);
    f.set (FX_Reverb_Send, -6.0f);
    const float delaySend = f.rack.delay.getDelaySend();
    const float wet = f.rack.reverb.getWetGain();

    f.rack.delay.sendLock = true;
    f.rack.reverb.sendLock = true;
    f.set (FX_Delay_Send, 0.0f);
    f.set (FX_Reverb_Send, 0.0f);
    EXPECT_EQ (f.get (FX_Delay_Send), 0.0f);
    EXPECT_EQ (f.rack.delay.getDelaySend(), delaySend);
    EXPECT_EQ (f.rack.reverb.getWetGain(), wet);

    f.set (FX_Reverb_VolumeGain, -3.0f);   // the volume is not locked
    EXPECT_LT (f.rack.reverb.getWetGain(), wet);

    f.rack.delay.sendLock = false;          // clearing the lock applies nothing by itself
    EXPECT_EQ (f.rack.delay.getDelaySend(), delaySend);
    f.set (FX_Delay_Activated2, 0.0f);      // a recount re-targets from the unchanged level
    EXPECT_FLOAT_EQ (f.rack.delay.getDelaySend(), std::pow (10.0f, -6.0f / 20.0f) * f.rack.delay.getCountFactor());
}

TEST (EffectsDispatch, DelaySendFactorFollowsTheSoundingInstances)
{
    RackFixture f;
    for (int i = 0; i < 6; ++i)
    {
        f.set (FX_Delay_Activated1 + i, -1.0f);
        f.set (FX_Delay_Enabled1 + i, -1.0f);
    }
    struct Step { int id; float value; float factor; int sounding; };
    const Step steps[] {
        { FX_Delay_Activated1, 1, -1, 0 },   // activated but not enabled: not counted
        { FX_Delay_Enabled1, 1, 1.0f, 1 },
        { FX_Delay_Activated2, 1, 1.0f, 1 },
        { FX_Delay_Enabled2, 1, 0.5f, 2 },
        { FX_Delay_Activated1, -1, 1.0f, 1 },
        { FX_Delay_Activated2, -1, 1.0f, 0 },   // none left: the factor stays
    };
    for (const auto& s : steps)
    {
        f.set (s.id, s.value);
        EXPECT_EQ (f.rack.delay.getEnabledCount(), s.sounding) << s.id << " " << s.value;
        if (s.factor > 0)
        {
            EXPECT_FLOAT_EQ (f.rack.delay.getCountFactor(), s.factor) << s.id << " " << s.value;
        }
    }
}

TEST (EffectsDispatch, DelayTimingFromGridTimeAndManualTempo)
{
    struct Case { float grid, time, bpm; double tempo; float seconds; int samples; };
    const Case cases[] {
        { 2, 4, 120, 120, 2.0f, 88200 },      // a quarter at 4/4, four slaps, 120 BPM
        { 4, 1, 120, 120, 0.125f, 5512 },
        { 2, 1, 0, 1, 60.0f, 48 * 44100 },    // tempo 0 reaches the delay as 1 (line capped at 48 s)
        { 2, 1, 400, 300, 0.2f, 8820 },       // and 400 as 300
    };
    for (const auto& c : cases)
    {
        RackFixture f;
        f.set (FX_Delay_BPMSync, -1.0f);
        f.set (FX_Delay_Grid, c.grid);
        f.set (FX_Delay_Time1, c.time);
        f.set (FX_Delay_BPM, c.bpm);
        const auto& tap = f.rack.delay.instance (0);
        EXPECT_EQ (tap.getTempo(), c.tempo) << c.bpm;
        EXPECT_FLOAT_EQ (tap.getDelayTime(), c.seconds) << c.grid << " " << c.time << " " << c.bpm;
        EXPECT_EQ (tap.getLength(), c.samples) << c.grid << " " << c.time << " " << c.bpm;
    }
}

TEST (EffectsDispatch, ManualTempoWaitsWhileSynced)
{
    RackFixture f;
    f.set (FX_Delay_BPM, 100.0f);
    f.set (FX_Delay_BPMSync, 1.0f);   // the host's 120 until it reports another
    f.set (FX_Delay_BPM, 80.0f);
    EXPECT_EQ (f.rack.delay.instance (0).getTempo(), 120.0);
    f.set (FX_Delay_BPMSync, -1.0f);
    EXPECT_EQ (f.rack.delay.instance (0).getTempo(), 80.0);
}

TEST (EffectsDispatch, CompressorIgnoresHundredthsOfADecibel)
{
    struct Case { int id; float delta; bool changes; };
    const Case cases[] { { FX_Comp_Thres, 0.005f, false }, { FX_Comp_Thres, 0.02f, true },
                         { FX_Comp_Ratio, 0.005f, false }, { FX_Comp_Ratio, 0.5f, true } };
    for (const auto& c : cases)
    {
        RackFixture f;
        auto& comp = f.rack.compressor;
        auto read = [&] { return c.id == FX_Comp_Thres ? comp.getThreshold() : comp.getRatio(); };
        const float before = read();
        f.set (c.id, before + c.delta);
        EXPECT_EQ (read() != before, c.changes) << c.id << " " << c.delta;
        EXPECT_EQ (f.get (c.id), before + c.delta);   // the parameter keeps the new value either way
    }
}

TEST (EffectsDispatch, UserResponseTypeWithoutAFileChangesOnlyTheWetGain)
{
    RackFixture f;
    f.set (FX_Reverb_Send, -6.0f);
    f.set (FX_Reverb_VolumeGain, 0.0f);
    const int loadedSize = f.rack.reverb.getCurrentIRSize();
    f.set (FX_Reverb_IRType, 4.0f);
    EXPECT_EQ (f.rack.reverb.getIRType(), 4);
    EXPECT_FLOAT_EQ (f.rack.reverb.getWetGain(), std::pow (10.0f, -6.0f / 20.0f));   // no level factor
    EXPECT_EQ (f.rack.reverb.getIR (4), nullptr);
    EXPECT_EQ (f.rack.reverb.getCurrentIRSize(), loadedSize);
}

TEST (EffectsDispatch, PreDelayInSamples)
{
    RackFixture f;
    f.set (FX_Reverb_PreDelay, 500.0f);
    EXPECT_EQ (f.rack.reverb.getPreDelaySamples(), 22050);
    f.set (FX_Reverb_PreDelay, -20.0f);
    EXPECT_EQ (f.rack.reverb.getPreDelaySamples(), 0);
}
