// Render cost of sounding voices at 48 kHz in chunks of 512 frames, voices
// played from memory and streamed from disk (the streaming thread running,
// real time). Reported as nanoseconds per voice-frame: the time of a chunk
// divided by the voices it rendered times its frames.
#include "bench/BenchDemoRoot.h"
#include "engine/ZnAudioModule.h"
#include "engine/ZnDSHelper.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSamplePool.h"
#include "foundation/ZnUtility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace
{
struct BenchEngine : ZnInstrument
{
    explicit BenchEngine (bool streaming) : ZnInstrument (2, false, 8192, nullptr)
    {
        ZnUtility::initPowerOf2();
        dsHelper = &registry;
        diskStreaming = streaming;
        maxVoices = 128;
        setSamplerate (48000.0f);
        audioModule.samplePool = &pool;
        audioModule.reInitVoices();
        registry.addInst (this);
    }
    ~BenchEngine() override
    {
        registry.removeInst (this);
        audioModule.destroyVoices();
    }

    /** Rebuilds the voices for voiceLimit and loads the demo instrument's
        first database; false when it failed. */
    bool loadDemo (const BenchDemoRoot& demo, const ZnSampleLoadOptions& options, int voiceLimit)
    {
        maxVoices = voiceLimit;
        audioModule.reInitVoices();
        setDbName (demo.names.front());
        audioModule.refreshDbNames();
        return pool.addDB (demo.folder.getChildFile (demo.names.front() + "_DBConfig.cf").getFullPathName().toStdString(),
                           demo.names.front(), 8192, options)
                   == 0
               && ! demo.loopedNotes.empty();
    }

    /** Starts looped demo notes, taken in turn from `next`, until `voices`
        sound (or enough attempts failed). */
    void fillVoices (const BenchDemoRoot& demo, int voices, size_t& next, bool followsPitchBend)
    {
        for (int attempt = 0; attempt < 512 && (int) audioModule.activeVoices.size() < voices; ++attempt)
        {
            ZnCtrlMsg m;
            m.type = ZnCtrlMsg::noteOn;
            const auto& [group, note] = demo.loopedNotes[next++ % demo.loopedNotes.size()];
            m.ext.articulation = group;
            m.ext.note = note;
            m.ext.velocity = 100;
            m.ext.followsPitchBend = followsPitchBend;
            configVoices (m);
        }
    }

    ZnDSHelper registry;
    ZnSamplePool pool;
    ZnAudioModule* const module = &audioModule;
};

} // namespace

namespace
{
void BM_RenderVoices (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    const bool streaming = state.range (0) != 0;
    const int voices = (int) state.range (1);
    BenchEngine engine (streaming);
    ZnSampleLoadOptions options;
    options.diskStreaming = streaming;
    if (! engine.loadDemo (demo, options, 128))
    {
        state.SkipWithError ("demo instrument did not load");
        return;
    }

    size_t next = 0;
    double voiceFrames = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine.fillVoices (demo, voices, next, true);
        state.ResumeTiming();
        float sumL = 0.0f, sumR = 0.0f;
        for (int frame = 0; frame < 512; ++frame)
        {
            voiceFrames += (double) engine.module->activeVoices.size();
            for (auto* voice : engine.module->activeVoices)
            {
                float l, r;
                if (voice->processFrame (&l, &r))
                {
                    sumL += l;
                    sumR += r;
                }
            }
            engine.module->removeInactiveVoices();
        }
        benchmark::DoNotOptimize (sumL + sumR);
    }
    state.counters["ns_per_voice_frame"] = benchmark::Counter (voiceFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["underruns"] = (double) engine.registry.underruns.load();
    state.SetLabel (streaming ? "streamed" : "memory");
}
} // namespace

BENCHMARK (BM_RenderVoices)->Args ({ 0, 128 })->Args ({ 1, 128 })->Unit (benchmark::kMicrosecond)->UseRealTime();

namespace
{
/** The engine root at 48 kHz with 64 streamed voices sounding: audio
    seconds rendered per second of wall time (the ratio to real time). */
void BM_EngineRenderRealTimeRatio (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    BenchEngine engine (true);
    if (! engine.loadDemo (demo, ZnSampleLoadOptions(), 64))
    {
        state.SkipWithError ("demo instrument did not load");
        return;
    }
    std::vector<float> left (512), right (512);
    float* channels[] { left.data(), right.data() };
    size_t next = 0;
    double audioSeconds = 0.0;
    for (auto _ : state)
    {
        engine.fillVoices (demo, 64, next, false);
        engine.processAudio (channels, 2, 512);
        audioSeconds += 512.0 / 48000.0;
        benchmark::DoNotOptimize (left[0]);
    }
    state.counters["x_real_time"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["voices"] = (double) engine.audioModule.activeVoices.size();
    state.counters["underruns"] = (double) engine.registry.underruns.load();
}
} // namespace

BENCHMARK (BM_EngineRenderRealTimeRatio)->Iterations (400)->Unit (benchmark::kMicrosecond)->UseRealTime();

namespace
{
/** n streamed voices (heads in memory, the rest from the streaming thread,
    real time) sounding looped demo notes at 48 kHz, rendered by the engine
    root in chunks of 512 frames. ns_per_voice_frame: the time spent in the
    render call divided by the voice-frames it rendered (voices sounding at
    the chunk's start times 512). underruns should stay 0. */
void BM_StreamedVoices (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    const int voices = (int) state.range (0);
    BenchEngine engine (true);
    if (! engine.loadDemo (demo, ZnSampleLoadOptions(), std::max (voices, 2)))
    {
        state.SkipWithError ("demo instrument did not load");
        return;
    }

    std::vector<float> left (512), right (512);
    float* channels[] { left.data(), right.data() };
    size_t next = 0;
    // Past the attacks, so that the timed chunks play the streamed body.
    engine.fillVoices (demo, voices, next, true);
    for (int i = 0; i < 20; ++i)
    {
        engine.registry.runOnePass();
        engine.processAudio (channels, 2, 512);
    }

    double voiceFrames = 0.0, seconds = 0.0;
    for (auto _ : state)
    {
        // The chunks render many times faster than real time: untimed, the
        // fills asked for so far are made, as the streaming thread has made
        // them by the next chunk in real time (no underrun silence measured).
        engine.registry.runOnePass();
        engine.fillVoices (demo, voices, next, true);
        const auto sounding = (double) engine.audioModule.activeVoices.size();
        const auto start = std::chrono::steady_clock::now();
        engine.processAudio (channels, 2, 512);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        seconds += elapsed.count();
        voiceFrames += sounding * 512.0;
        benchmark::DoNotOptimize (left[0] + right[0]);
    }
    state.counters["ns_per_voice_frame"] = voiceFrames > 0.0 ? seconds * 1.0e9 / voiceFrames : 0.0;
    state.counters["voices"] = (double) engine.audioModule.activeVoices.size();
    state.counters["underruns"] = (double) engine.registry.underruns.load();
}
} // namespace

BENCHMARK (BM_StreamedVoices)->Arg (1)->Arg (16)->Arg (128)->Unit (benchmark::kMicrosecond)->UseManualTime();
