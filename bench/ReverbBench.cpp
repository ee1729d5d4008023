// The convolution reverb alone: stereo blocks of 512 samples at 48 kHz through a built-in response,
// sounding (noise) and silent (skipped), and the cost of building a reverb and bringing it to
// the engine's rate; and its convolution engine in blocks of 64 across response lengths, up to
// the longest a user file may give.
#include "dsp/ZnPartitionedConvolution.h"
#include "dsp/ZnReverbV1.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 48000.0;

struct ReverbRig
{
    ZnReverbV1 reverb;
    juce::AudioBuffer<float> in { 2, blockSize }, out { 2, blockSize };

    explicit ReverbRig (int irType)
    {
        reverb.prepareToPlay ((float) rate, blockSize);
        reverb.setIRType (irType);
        reverb.setOn (true);
        // Run silence until the engine is in use and a crossfade to it is over (the engine is
        // built when the response is set and taken up at the next block).
        const int expected = juce::roundToInt (reverb.getIR (irType)->getLength() * rate / 44100.0);
        in.clear();
        for (int i = 0; i < 20000 && reverb.getCurrentIRSize() != expected; ++i)
        {
            run();
            juce::Thread::sleep (1);
        }
        for (int i = 0; i < 20; ++i)
            run();
    }

    void fillNoise()
    {
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> u (-0.3f, 0.3f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                in.setSample (ch, i, u (rng));
    }

    void run()
    {
        juce::dsp::AudioBlock<float> a (in), b (out);
        juce::dsp::ProcessContextNonReplacing<float> ctx (a, b);
        reverb.process (ctx);
    }
};

// Counter "ms_per_audio_s": processing time per second of stereo audio.
void reportPerSecond (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ms_per_audio_s"] = benchmark::Counter ((double) state.iterations() * blockSize / rate * 1.0e-3,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reverbSounding (benchmark::State& state)
{
    ReverbRig rig ((int) state.range (0));
    rig.fillNoise();
    for (auto _ : state)
    {
        rig.run();
        benchmark::DoNotOptimize (rig.out.getReadPointer (0));
    }
    reportPerSecond (state);
}

void reverbSilent (benchmark::State& state)
{
    ReverbRig rig ((int) state.range (0));
    for (int i = 0; i < 1000; ++i) // past the response's tail
        rig.run();
    for (auto _ : state)
    {
        rig.run();
        benchmark::DoNotOptimize (rig.out.getReadPointer (0));
    }
    reportPerSecond (state);
}

// A response change (Hall and Large Hall in turn) until the convolution uses the new response:
// its preparation (resampling to 48 kHz, normalising) and the building of its engine.
void reverbResponseChange (benchmark::State& state)
{
    ReverbRig rig (2);
    int type = 2;
    for (auto _ : state)
    {
        type = type == 2 ? 3 : 2;
        const int expected = juce::roundToInt (rig.reverb.getIR (type)->getLength() * rate / 44100.0);
        rig.reverb.setIRType (type);
        while (rig.reverb.getCurrentIRSize() != expected)
            rig.run();
        rig.run();
    }
}

// A new reverb: its four built-in responses (shared after the first) and its convolution.
void reverbConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        ZnReverbV1 reverb;
        benchmark::DoNotOptimize (&reverb);
    }
}

// A new reverb brought to the engine's rate as a plug-in's rack brings it, from construction
// through the default rate to 48 kHz: arg 0 builds an engine at 44.1 kHz first (the reverb on its
// own), arg 1 holds the engine back until the rate is known (the plug-in's rack).
void reverbStartToEngineRate (benchmark::State& state)
{
    const auto start = state.range (0) == 0 ? ZnReverbV1::EngineStart::atConstruction : ZnReverbV1::EngineStart::onRelease;
    for (auto _ : state)
    {
        ZnReverbV1 reverb (start);
        reverb.setSampleRate (44100.0f);
        reverb.setSampleRate ((float) rate);
        reverb.releaseEngine();
        benchmark::DoNotOptimize (&reverb);
    }
}
} // namespace

namespace
{
// One block of 64 stereo samples at 48 kHz through the engine of a response of state.range (0)
// seconds (a decaying noise), once the engine has run past the response's length, so that every
// partition meets input. An iteration is one block; 8192 of them span 32 blocks of the innermost
// tail engine. Counters, in the thread's CPU time (a machine busy with other work lengthens it
// less than the wall clock's): "worst_block_us", the longest block, and "over_budget", the blocks
// that took longer than their duration (1333 us, "block_budget_us"); the mean time per block is
// the benchmark's own.
void convolutionBlock64 (benchmark::State& state)
{
    constexpr int block = 64;
    const int length = (int) (state.range (0) * (juce::int64) rate);
    juce::AudioBuffer<float> response (2, length);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            response.setSample (ch, i, u (rng) * std::exp (-3.0f * (float) i / (float) length));
    ZnPartitionedConvolution engine (ZnPartitionedConvolution::prepareResponse (response, rate, rate), block);
    response.setSize (0, 0);

    juce::AudioBuffer<float> in (2, block), out (2, block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            in.setSample (ch, i, u (rng) * 0.3f);
    const auto run = [&]
    {
        engine.process (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), 2, block);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    };
    for (int done = 0; done < length + 2 * ZnPartitionedConvolution::maxBlockSize; done += block)
        run();

    const auto threadMicroseconds = []
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
    };
    const double budget = 1.0e6 * block / rate;
    double worst = 0.0;
    int overBudget = 0;
    for (auto _ : state)
    {
        const double started = threadMicroseconds();
        run();
        const double took = threadMicroseconds() - started;
        worst = std::max (worst, took);
        overBudget += took > budget ? 1 : 0;
    }
    state.counters["worst_block_us"] = worst;
    state.counters["over_budget"] = overBudget;
    state.counters["block_budget_us"] = budget;
}
} // namespace

BENCHMARK (convolutionBlock64)->Arg (3)->Arg (30)->Arg (120)->Arg (240)->Iterations (8192)->Unit (benchmark::kMicrosecond);
BENCHMARK (reverbSounding)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK (reverbSilent)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (reverbResponseChange)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (reverbConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (reverbStartToEngineRate)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
