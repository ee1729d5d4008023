#include "dsp/ZnConvolutionHandOver.h"
#include "dsp/ZnReverbV1.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int fadeSteps = 2400; // 50 ms at 48 kHz

/** An engine whose response is gain at sample delay (both channels). */
std::unique_ptr<ZnPartitionedConvolution> tap (int delay, float gain)
{
    juce::AudioBuffer<float> r (2, delay + 1);
    r.clear();
    r.setSample (0, delay, gain);
    r.setSample (1, delay, gain);
    return std::make_unique<ZnPartitionedConvolution> (r, blockSize);
}

/** Runs one block of constant input 1 through handOver (taking up a posted engine first). */
std::vector<float> block (ZnConvolutionHandOver& handOver, int n = blockSize)
{
    std::vector<float> in ((size_t) n, 1.0f), l ((size_t) n), r ((size_t) n);
    const float* ins[2] { in.data(), in.data() };
    float* outs[2] { l.data(), r.data() };
    handOver.beginBlock (true);
    handOver.process (ins, outs, 2, n);
    EXPECT_EQ (l, r);
    return l;
}

/** The old engine's gain at the i-th sample of a fade: 1 - (i + 1) / steps in float steps, 0 at its end. */
std::vector<float> fadeGains()
{
    std::vector<float> g (fadeSteps);
    float v = 1.0f;
    for (int i = 0; i < fadeSteps; ++i)
        g[(size_t) i] = v = (i == fadeSteps - 1 ? 0.0f : v - 1.0f / (float) fadeSteps);
    return g;
}
} // namespace

// A response posted between blocks is heard from the next block: 50 ms of linear crossfade from
// the old engine, which keeps its state (its 100-sample delay line is full of the input already),
// to the new one; a further response waits until the fade is over.
TEST (ConvolutionHandOver, CrossfadesFromTheNextBlockOverFiftyMilliseconds)
{
    ZnConvolutionHandOver handOver;
    handOver.prepare (rate, blockSize);
    EXPECT_EQ (block (handOver), std::vector<float> (blockSize, 0.0f)) << "no engine: silence";

    handOver.post (tap (100, 1.0f), true); // nothing in use: in place at once
    EXPECT_EQ (handOver.getLatestResponseLength(), 101);
    auto first = block (handOver);
    EXPECT_NEAR (first[99], 0.0f, 1e-6);
    EXPECT_NEAR (first[100], 1.0f, 1e-6);
    EXPECT_FALSE (handOver.isFading());
    block (handOver);

    handOver.post (tap (0, 0.5f), true);
    const auto gains = fadeGains();
    std::vector<float> heard;
    for (int b = 0; b < 6; ++b)
    {
        if (b == 1)
            handOver.post (tap (0, 0.25f), true); // arrives during the fade: waits
        const auto out = block (handOver);
        heard.insert (heard.end(), out.begin(), out.end());
    }
    for (int i = 0; i < fadeSteps; ++i)
        ASSERT_NEAR (heard[(size_t) i], 0.5f * (1.0f - gains[(size_t) i]) + gains[(size_t) i], 1e-6) << i;
    // The fade ended inside the fifth block; the waiting response starts its own fade at the sixth.
    for (int i = fadeSteps; i < 5 * blockSize; ++i)
        ASSERT_NEAR (heard[(size_t) i], 0.5f, 1e-6) << i;
    EXPECT_TRUE (handOver.isFading());
    EXPECT_NEAR (heard[5 * blockSize], 0.25f * (1.0f - gains[0]) + 0.5f * gains[0], 1e-6);
}

TEST (ConvolutionHandOver, ResetAndInPlacePostsEndTheFade)
{
    ZnConvolutionHandOver handOver;
    handOver.prepare (rate, blockSize);
    handOver.post (tap (0, 1.0f), true);
    block (handOver);

    // Posted without a crossfade (a new rate or block size): in place at once.
    handOver.post (tap (0, 0.5f), false);
    EXPECT_NEAR (block (handOver)[0], 0.5f, 1e-6);
    EXPECT_FALSE (handOver.isFading());

    // A reset ends a running fade: the new engine alone, from a clear state.
    handOver.post (tap (10, 0.25f), true);
    block (handOver);
    ASSERT_TRUE (handOver.isFading());
    handOver.reset();
    EXPECT_FALSE (handOver.isFading());
    const auto out = block (handOver);
    EXPECT_NEAR (out[9], 0.0f, 1e-6);
    EXPECT_NEAR (out[10], 0.25f, 1e-6);

    // Over silence (no fade allowed) a posted engine replaces the one in use at once.
    handOver.post (tap (0, 2.0f), true);
    handOver.beginBlock (false);
    EXPECT_FALSE (handOver.isFading());
    EXPECT_EQ (handOver.getCurrentResponseLength(), 1);
}

// The reverb against JUCE's own convolution (the engine it replaces) for the Hall response at
// 48 kHz, the response in place from the first block, with blocks of the prepared size and
// shorter ones. Stated tolerance: the two FFTs' rounding, below -120 dB of the output's peak.
TEST (ConvolutionHandOver, ReverbMatchesJuceConvolutionWithABuiltInResponse)
{
    ZnReverbV1 reverb;
    reverb.prepareToPlay ((float) rate, blockSize);
    reverb.setSendDb (0.0f);
    reverb.setVolumeDb (0.0f);
    const ZnIRData* ir = reverb.getIR (reverb.getIRType());
    ASSERT_NE (ir, nullptr);

    juce::dsp::Convolution juceConvolution;
    juceConvolution.prepare ({ rate, (juce::uint32) blockSize, 2 });
    juce::AudioBuffer<float> copy (2, ir->getLength());
    for (int ch = 0; ch < 2; ++ch)
        copy.copyFrom (ch, 0, ir->currentBuffer(), ch, ir->preDelaySpace, ir->getLength());
    juceConvolution.loadImpulseResponse (std::move (copy), (double) ir->sampleRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
    const int expected = juce::roundToInt (ir->getLength() * rate / ir->sampleRate);
    EXPECT_EQ (reverb.getCurrentIRSize(), expected);
    juce::AudioBuffer<float> none (2, 1);
    for (int i = 0; i < 5000 && juceConvolution.getCurrentIRSize() != expected; ++i)
    {
        juce::dsp::AudioBlock<float> a (none), b (none);
        auto a0 = a.getSubBlock (0, 0), b0 = b.getSubBlock (0, 0);
        juceConvolution.process (juce::dsp::ProcessContextNonReplacing<float> (a0, b0));
        juce::Thread::sleep (2);
    }
    ASSERT_EQ (juceConvolution.getCurrentIRSize(), expected);
    juceConvolution.reset(); // ends the loader's crossfade

    const int length = 3 * 48000;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    juce::AudioBuffer<float> in (2, length), ours (2, length), theirs (2, length);
    in.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 30000; ++i)
            in.setSample (ch, i, u (rng));
    const float gain = reverb.getWetGain();
    juce::AudioBuffer<float> scaled (in);
    scaled.applyGain (gain);
    const int blocks[] = { 512, 100, 512, 1, 311 };
    for (int s = 0, b = 0; s < length; ++b)
    {
        const int n = std::min (blocks[b % 5], length - s);
        juce::dsp::AudioBlock<float> i1 (in), o1 (ours), i2 (scaled), o2 (theirs);
        auto si1 = i1.getSubBlock ((size_t) s, (size_t) n), so1 = o1.getSubBlock ((size_t) s, (size_t) n);
        auto si2 = i2.getSubBlock ((size_t) s, (size_t) n), so2 = o2.getSubBlock ((size_t) s, (size_t) n);
        juce::dsp::ProcessContextNonReplacing<float> c1 (si1, so1);
        reverb.process (c1);
        juceConvolution.process (juce::dsp::ProcessContextNonReplacing<float> (si2, so2));
        s += n;
    }
    double peak = 0.0, worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            peak = std::max (peak, (double) std::abs (theirs.getSample (ch, i)));
            worst = std::max (worst, (double) std::abs (theirs.getSample (ch, i) - ours.getSample (ch, i)));
        }
    ASSERT_GT (peak, 0.01);
    const double db = 20.0 * std::log10 (std::max (worst, 1e-30) / peak);
    std::printf ("reverb against JUCE convolution: %.1f dB\n", db);
    EXPECT_LT (db, -120.0);
}

// The control side posts engines (with and without crossfade) while the audio side takes them up,
// fades and lets them go: every output is one of the responses' or a mix of two, never garbage.
TEST (ConvolutionHandOverConcurrent, PostsWhileTheAudioSideRuns)
{
    ZnConvolutionHandOver handOver;
    handOver.prepare (rate, blockSize);
    handOver.post (tap (0, 1.0f), false);
    std::atomic<bool> done { false };
    std::thread control ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            handOver.post (tap (0, i % 2 == 0 ? 0.5f : 1.0f), i % 3 != 0);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        done = true;
    });
    while (! done.load())
        for (float v : block (handOver, 64))
        {
            ASSERT_GE (v, 0.5f - 1e-5f);
            ASSERT_LE (v, 1.0f + 1e-5f);
        }
    control.join();
    handOver.collectRetired();
}
