// The effects rack as the plug-in builds it (a real parameter list with every default dispatched,
// re-rated to a 48 kHz engine), fed a bass line in 512-frame blocks. Reports the cost of one
// second of audio for the default rack and for each effect alone (the other three off):
// BM_EffectsRack/<config>, counter ms_per_audio_second (thread CPU time).
#include "bench/BenchRack.h"
#include "foundation/XRDParametersEnum.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Four seconds of a plucked bass line (E1 to G2, eighth notes at 120 BPM, eight harmonics
    falling off as 1/k, each note decaying), peaking near -6 dBFS; the right channel slightly
    quieter, as a bass's microphone and DI mix would be. */
struct BassLine
{
    std::vector<float> left, right;

    BassLine()
    {
        const int frames = (int) (4.0 * sampleRate);
        const int noteFrames = (int) (0.25 * sampleRate);
        const int notes[] = { 28, 28, 40, 31, 33, 35, 36, 43, 28, 38, 40, 31, 33, 26, 35, 36 };
        left.resize ((size_t) frames);
        right.resize ((size_t) frames);
        for (int i = 0; i < frames; ++i)
        {
            const int note = notes[(i / noteFrames) % 16];
            const double t = (double) (i % noteFrames) / sampleRate;
            const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            double v = 0.0;
            for (int k = 1; k <= 8; ++k)
                v += std::sin (2.0 * M_PI * f * k * t) / k * std::exp (-t * (3.0 + 2.0 * k));
            const double attack = std::min (1.0, t * 1000.0);
            left[(size_t) i] = (float) (0.25 * attack * v);
            right[(size_t) i] = (float) (0.2 * attack * v);
        }
    }
};

enum class Config
{
    rackDefault,
    compressor,
    equaliser,
    delay,
    reverb
};

void runRack (benchmark::State& state, Config config)
{
    BenchRack bench (sampleRate);
    auto& list = bench.list;
    auto& rack = bench.rack;

    if (config != Config::rackDefault)
    {
        const auto set = [&list] (int id, bool on) { list->setParameter (id, on ? 1.0f : -1.0f); };
        set (FX_Comp_Toggle, config == Config::compressor);
        set (FX_EQ_Toggle, config == Config::equaliser);
        set (FX_Delay_Toggle, config == Config::delay);
        set (FX_Reverb_Toggle, config == Config::reverb);
    }

    static const BassLine input;
    const int total = (int) input.left.size();
    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    int position = 0;
    const auto renderBlock = [&]
    {
        std::copy_n (input.left.data() + position, blockSize, l.data());
        std::copy_n (input.right.data() + position, blockSize, r.data());
        position = (position + blockSize) % (total - total % blockSize);
        if (rack.shouldProcess())
        {
            float* channels[2] = { l.data(), r.data() };
            rack.processRack (channels, blockSize);
        }
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
    };

    // Past the start-up crossfades and fades of the switched-off effects; the reverb's response is
    // in place from the first block (the wait below is for builds that hand it over later).
    for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
        renderBlock();
    for (int tries = 0; tries < 100 && rack.reverb.isOn() && rack.reverb.getCurrentIRSize() == 0; ++tries)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        renderBlock();
    }

    const auto threadSeconds = []
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    };
    const double start = threadSeconds();
    for (auto _ : state)
        renderBlock();
    const double cpuSeconds = threadSeconds() - start;

    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["ms_per_audio_second"] = 1000.0 * cpuSeconds / audioSeconds;
}

const bool registered = []
{
    const std::pair<const char*, Config> configs[] = {
        { "default", Config::rackDefault }, { "compressor", Config::compressor }, { "equaliser", Config::equaliser },
        { "delay", Config::delay },         { "reverb", Config::reverb },
    };
    for (const auto& [name, config] : configs)
        benchmark::RegisterBenchmark ((std::string ("BM_EffectsRack/") + name).c_str(), runRack, config);
    return true;
}();
} // namespace
