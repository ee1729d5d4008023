// Loading the demo instrument into the sample library: time per load and the
// megabytes of frames it preloads (heads of BufSize = 4096 frames).
#include "engine/ZnSamplePool.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
/** A private data root whose instrument folder holds the full demo instrument. */
struct DemoRoot
{
    juce::File root = juce::File::createTempFile ("torvell-bench-root");
    juce::File folder = root.getChildFile ("Instrument");
    std::vector<std::string> names;

    DemoRoot()
    {
        setenv ("TORVELL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);
        const auto configs = root.getChildFile ("Olvar Sound/QEL/Configs");
        configs.createDirectory();
        juce::XmlElement plist ("plist");
        auto* dict = plist.createNewChildElement ("dict");
        dict->createNewChildElement ("key")->addTextElement ("InstDir");
        dict->createNewChildElement ("string")->addTextElement (folder.getFullPathName());
        plist.writeTo (configs.getChildFile ("var.edivuzovud.QEL.inst.plist"), {});
        DemoInstrumentWriter writer ({});
        writer.write (folder);
        names = writer.databaseNames();
    }
    ~DemoRoot() { root.deleteRecursively(); }
};

void BM_LoadDemoInstrument (benchmark::State& state)
{
    static DemoRoot demo;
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
