/*
 * Times the conversion from semitones to a ratio over a repeating sweep from -24 to 24, and the
 * random generator called from one thread and from two.
 */
#include "foundation/ZnUtility.h"

#include <benchmark/benchmark.h>

static void semitoneRatioFromTable (benchmark::State& state)
{
    ZnUtility::initPowerOf2();
    float s = -24.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (ZnUtility::ratioFromSemitones (s));
        s = s >= 24.0f ? -24.0f : s + 0.013f;
    }
}
BENCHMARK (semitoneRatioFromTable);

static void sharedRandom (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (ZnUtility::nextRandom());
}
BENCHMARK (sharedRandom);
BENCHMARK (sharedRandom)->Threads (2);
