// Filter kernels of the effects rack and the voices: stereo blocks of 512 samples.
#include "dsp/Butterworth.h"
#include "dsp/ZnEQV1Filters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;

struct StereoBlock
{
    std::vector<float> left, right;
    float* channels[2];

    StereoBlock() : left (blockSize), right (blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            left[(size_t) i] = right[(size_t) i] = (float) std::sin (0.01 * i);
        channels[0] = left.data();
        channels[1] = right.data();
    }
};

Dsp::Params lowPass (int order, double fc)
{
    Dsp::Params p {};
    p[0] = 44100.0;
    p[1] = order;
    p[2] = fc;
    p[3] = 1.0;
    return p;
}

// The rate converter's decimation filter: sixth order at 18 kHz.
void sixthOrderLowPass (benchmark::State& state)
{
    Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII> filter;
    filter.assignParams (lowPass (6, 18000.0));
    StereoBlock block;
    for (auto _ : state)
    {
        filter.process (blockSize, block.channels);
        benchmark::DoNotOptimize (block.left.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (sixthOrderLowPass);

// An equaliser band during a glide: the design is recomputed at every sample.
void glidingLowPass (benchmark::State& state)
{
    Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII> filter (1 << 30);
    filter.assignParams (lowPass (6, 1000.0));
    filter.assignParams (lowPass (6, 5000.0));
    StereoBlock block;
    for (auto _ : state)
    {
        filter.process (blockSize, block.channels);
        benchmark::DoNotOptimize (block.left.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (glidingLowPass);

// A peak band of the equaliser.
void peakBiquad (benchmark::State& state)
{
    BiquadFilter filter (2);
    filter.prepare (RBJFilterType::peak, 44100.0f, 1000.0f, 1.0f, 6.0f);
    StereoBlock block;
    for (auto _ : state)
    {
        filter.process (blockSize, block.channels);
        benchmark::DoNotOptimize (block.left.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (peakBiquad);
} // namespace
