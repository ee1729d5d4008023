// Loading the demo instrument into the sample library: time per load and the
// megabytes of frames it preloads (heads of BufSize = 4096 frames).
#include "bench/BenchDemoRoot.h"
#include "engine/ZnSamplePool.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_LoadDemoInstrument (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    ZnSampleLoadOptions options;
    options.diskStreaming = true;
    double megabytes = 0.0;
    for (auto _ : state)
    {
        ZnSamplePool pool;
        const float before = ZnSamplePool::memoryUsage();
        for (const auto& name : demo.names)
            if (pool.addDB (demo.folder.getChildFile (juce::String (name) + "_DBConfig.cf").getFullPathName().toStdString(),
                            name, 4096, options) != 0)
                state.SkipWithError ("the demo instrument did not load");
        megabytes = ZnSamplePool::memoryUsage() - before;
        for (const auto& name : demo.names)
            pool.removeDB (name);
    }
    state.counters["preloadMB"] = megabytes;
}
BENCHMARK (BM_LoadDemoInstrument)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
