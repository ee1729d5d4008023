// The sample library: loading the demo instrument (time per load and the
// megabytes of frames it preloads, heads of BufSize = 4096 frames); the
// audio thread's lookups and the round-robin reset with several databases
// at their bounds in the pool; unloading a database of many empty groups;
// applying a tuning file of many entries.
#include "bench/BenchDemoRoot.h"
#include "engine/ZnBase64Block.h"
#include "engine/ZnSamplePool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
ZnSampleLoadOptions streamed()
{
    ZnSampleLoadOptions options;
    options.diskStreaming = true;
    return options;
}

std::string dbPath (const std::string& name)
{
    return benchDemoRoot().folder.getChildFile (juce::String (name) + "_DBConfig.cf").getFullPathName().toStdString();
}

void writeDatabase (const std::string& name, const juce::String& xml)
{
    const juce::MemoryBlock block (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    juce::File (dbPath (name)).replaceWithText (block.toBase64Encoding());
}

juce::String demoDatabaseText (const std::string& name)
{
    const auto raw = juce::File (dbPath (name)).loadFileAsString();
    std::vector<uint8_t> bytes;
    ZnBase64Block::decode (raw.toRawUTF8(), raw.getNumBytesAsUTF8(), bytes, (size_t) ZnSamplePool::maxDatabaseFileBytes);
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size());
}

/** Per-call times: the slowest, and the slowest but one in a thousand
    (a call the scheduler interrupts on a busy machine sets the first). */
struct CallTimes
{
    std::vector<double> ns;
    CallTimes() { ns.reserve (1 << 20); }
    void add (double t)
    {
        if (ns.size() < ns.capacity())
            ns.push_back (t);
    }
    void report (benchmark::State& state)
    {
        if (ns.empty())
            return;
        std::sort (ns.begin(), ns.end());
        state.counters["worstNs"] = ns.back();
        state.counters["p999Ns"] = ns[ns.size() * 999 / 1000];
    }
};

/** Nanoseconds of one call. */
template <typename Call>
double timed (Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
}

void BM_LoadDemoInstrument (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    double megabytes = 0.0;
    for (auto _ : state)
    {
        ZnSamplePool pool;
        const float before = ZnSamplePool::memoryUsage();
        for (const auto& name : demo.names)
            if (pool.addDB (dbPath (name), name, 4096, streamed()) != 0)
                state.SkipWithError ("the demo instrument did not load");
        megabytes = ZnSamplePool::memoryUsage() - before;
        for (const auto& name : demo.names)
            pool.removeDB (name);
    }
    state.counters["preloadMB"] = megabytes;
}
BENCHMARK (BM_LoadDemoInstrument)->Unit (benchmark::kMillisecond)->Iterations (5);

/** One second of a demo sample read round a loop of range(0) frames that
    starts 64 frames in, as a head's preload or a streaming refill reads a
    loop shorter than the read. */
void BM_ReadRoundAShortLoop (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    ZnSamplePool pool;
    if (pool.addDB (dbPath (demo.names.front()), demo.names.front(), 4096, streamed()) != 0)
    {
        state.SkipWithError ("the demo instrument did not load");
        return;
    }
    ZnSample* sample = nullptr;
    for (auto* g : pool.getGroups())
        for (auto& c : g->cycleGroups)
            if (sample == nullptr && ! c->samples.empty())
                sample = c->samples.front().get();
    constexpr uint64_t frames = 44100;
    const auto loopStart = 64, loopEnd = loopStart + (int) state.range (0);
    std::vector<float> out (frames * (uint64_t) sample->wavFile.numChannels);
    sample->openFileIfNeeded();
    for (auto _ : state)
        benchmark::DoNotOptimize (sample->wavFile.readFrames (out.data(), 0, frames, 1, loopStart, loopEnd, true));
    sample->closeFileIfNeeded();
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) frames);
    pool.removeDB (demo.names.front());
}
BENCHMARK (BM_ReadRoundAShortLoop)->Arg (1)->Arg (441)->Arg (8192)->Unit (benchmark::kMicrosecond);

//==============================================================================
// A pool of five databases (a common one, the current one and three
// complements), each at its bounds: 1,024 groups, 16,384 cycle groups (2,048
// in each of its last eight groups: 128 notes x 16 layers) and one sample a
// cycle group. The lookups take the last group of the last database and the
// last cycle group of that group, the longest walk the bounds allow.
constexpr int boundNotes = 128, boundLayers = 16;
const std::vector<std::string> boundNames { "BoundCommon", "BoundMain", "BoundMainVaz1", "BoundMainVaz2", "BoundMainVaz3" };

juce::String databaseAtBounds (const std::string& dbName)
{
    static_assert (boundNotes * boundLayers == ZnSamplePool::maxCycleGroupsPerGroup);
    constexpr int groups = ZnSamplePool::maxGroupsPerDatabase;
    constexpr int filled = ZnSamplePool::maxCycleGroupsPerDatabase / ZnSamplePool::maxCycleGroupsPerGroup;
    juce::MemoryOutputStream g, c, s;
    for (int id = 0; id < groups; ++id)
        g << "<G GroupID=\"" << id << "\" Name=\"G" << id << "\"/>";
    int cg = 0;
    for (int id = groups - filled; id < groups; ++id)
        for (int note = 0; note < boundNotes; ++note)
            for (int layer = 0; layer < boundLayers; ++layer, ++cg)
            {
                c << "<C CycleGroupID=\"" << cg << "\" OwnerGroupID=\"" << id << "\" NoteRangeL=\"" << note << "\" NoteRangeR=\""
                  << note << "\" VelLayer=\"" << layer << "\"/>";
                s << "<S SampleID=\"" << cg << "\" GroupName=\"G" << id << "\" RootNote=\"" << note << "\" VelLayer=\"" << layer
                  << "\" Cycle=\"1\" CycleGroupID=\"" << cg << "\" CompactFileName=\"QELFg_1.zcf\" Offset=\"0\"/>";
            }
    return "<DBConfigs DBName=\"" + juce::String (dbName) + "\"><CompactConfigs CompactFileName1=\"QELFg_1.zcf\"/><GroupConfigs>"
           + g.toString() + "</GroupConfigs><CycleConfigs>" + c.toString() + "</CycleConfigs><SampleConfigs>" + s.toString()
           + "</SampleConfigs></DBConfigs>";
}

struct PoolAtBounds
{
    ZnSamplePool pool;
    bool loaded = true;

    PoolAtBounds()
    {
        benchDemoRoot();
        for (const auto& name : boundNames)
        {
            writeDatabase (name, databaseAtBounds (name));
            loaded = loaded && pool.addDB (dbPath (name), name, 64, streamed()) == 0;
        }
    }
    ~PoolAtBounds()
    {
        for (const auto& name : boundNames)
            pool.removeDB (name);
    }
};

PoolAtBounds& poolAtBounds()
{
    static PoolAtBounds bounds;
    return bounds;
}

/** Lookups on the last cycle group of the last group (velocity 1 with 15
    thresholds: layer 15 of note 127): the main voice (state.range(0) 0), or
    a complement voice taking the main voice's cycle (1). */
void BM_FindSampleAtBounds (benchmark::State& state)
{
    auto& bounds = poolAtBounds();
    if (! bounds.loaded)
    {
        state.SkipWithError ("the databases at their bounds did not load");
        return;
    }
    const bool complement = state.range (0) == 1;
    const std::vector<int32_t> thresholds { 120, 112, 104, 96, 88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8 };
    const std::string main = "BoundMain", other = "BoundMainVaz3";
    const int32_t id = ZnSamplePool::maxGroupsPerDatabase - 1;
    int32_t counter = 0;
    ZnGroup* group = nullptr;
    const ZnSample* mainSample = bounds.pool.findSample (main, id, boundNotes - 1, 1, thresholds, group, 0, counter, nullptr);
    if (mainSample == nullptr || mainSample->info.velLayer != boundLayers - 1)
    {
        state.SkipWithError ("no sample on the last cycle group");
        return;
    }
    CallTimes times;
    for (auto _ : state)
    {
        const ZnSample* found = nullptr;
        times.add (timed ([&]
        {
            found = complement ? bounds.pool.findSample (other, id, boundNotes - 1, 1, thresholds, group, 0, counter, mainSample)
                               : bounds.pool.findSample (main, id, boundNotes - 1, 1, thresholds, group, 0, counter, nullptr);
        }));
        benchmark::DoNotOptimize (found);
    }
    times.report (state);
    state.counters["cycleGroups"] = (double) group->cycleGroups.size();
}
BENCHMARK (BM_FindSampleAtBounds)->Arg (0)->Arg (1);

/** resetCycle over every cycle group of the five databases. */
void BM_ResetCycleAtBounds (benchmark::State& state)
{
    auto& bounds = poolAtBounds();
    if (! bounds.loaded)
    {
        state.SkipWithError ("the databases at their bounds did not load");
        return;
    }
    CallTimes times;
    for (auto _ : state)
        times.add (timed ([&] { bounds.pool.resetCycle(); }));
    times.report (state);
    state.counters["cycleGroups"] = (double) (boundNames.size() * ZnSamplePool::maxCycleGroupsPerDatabase);
}
BENCHMARK (BM_ResetCycleAtBounds)->Unit (benchmark::kMicrosecond);

//==============================================================================
/** Writes "Empties": the demo's main database under the name "Empties" with
    that many empty groups (an id no real group has) before its real ones. */
void writeEmptiesDatabase (int empties)
{
    benchDemoRoot();
    auto text = demoDatabaseText ("QELFg").replace ("DBName=\"QELFg\"", "DBName=\"Empties\"");
    const int at = text.indexOf ("<GroupConfigs>") + (int) std::string_view ("<GroupConfigs>").size();
    juce::MemoryOutputStream groups;
    for (int i = 0; i < empties; ++i)
        groups << "<g GroupID=\"99\"/>";
    writeDatabase ("Empties", text.substring (0, at) + groups.toString() + text.substring (at));
}

/** The demo's main database with state.range(0) empty groups (an id no real
    group has) before its real ones: the time of its unload, of its load
    (loadMs) and of a lookup of its first real group (findSampleNs). */
void BM_UnloadAfterEmptyGroups (benchmark::State& state)
{
    writeEmptiesDatabase ((int) state.range (0));
    const std::vector<int32_t> thresholds { 95, 63, 31 };
    double lookup = 0.0, load = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ZnSamplePool pool;
        load = timed ([&]
        {
            if (pool.addDB (dbPath ("Empties"), "Empties", 4096, streamed()) != 0)
                state.SkipWithError ("the database did not load");
        });
        int32_t counter = 0;
        ZnGroup* group = nullptr;
        lookup = timed ([&] { pool.findSample ("Empties", 79, 40, 100, thresholds, group, 0, counter, nullptr); });
        state.ResumeTiming();
        pool.removeDB ("Empties");
    }
    state.counters["findSampleNs"] = lookup;
    state.counters["loadMs"] = load / 1e6;
}
BENCHMARK (BM_UnloadAfterEmptyGroups)->Arg (61681)->Unit (benchmark::kMillisecond)->Iterations (2);

//==============================================================================
/** A tuning file of state.range(0) entries, each the coordinates of a
    tune-enabled sample of the demo's main database in turn, applied to the
    whole demo instrument; with state.range(1) empty groups in a database
    loaded before it. */
void BM_LoadTuningManyEntries (benchmark::State& state)
{
    auto& demo = benchDemoRoot();
    ZnSamplePool pool;
    if (state.range (1) > 0)
    {
        writeEmptiesDatabase ((int) state.range (1));
        if (pool.addDB (dbPath ("Empties"), "Empties", 64, streamed()) != 0)
            state.SkipWithError ("the database of empty groups did not load");
    }
    for (const auto& name : demo.names)
        if (pool.addDB (dbPath (name), name, 64, streamed()) != 0)
            state.SkipWithError ("the demo instrument did not load");
    const auto samples = pool.getTuneEnabledSamples ({ "QELFg" });
    juce::MemoryOutputStream entries;
    for (int i = 0; i < state.range (0); ++i)
    {
        const auto& info = samples[(size_t) i % samples.size()]->info;
        entries << "<Sample ID=\"" << i << "\" DBName=\"QELFg\" Articulation=\"" << juce::String (info.groupName) << "\" RootNote=\""
                << info.rootNote << "\" VelLayer=\"" << info.velLayer << "\" Cycle=\"" << info.cycle << "\" Tune=\"" << (i % 21 - 10)
                << "\" Gain=\"1\"/>";
    }
    const auto file = demo.root.getChildFile ("Tune_Many.QELFg");
    file.replaceWithText ("<Infos><SampleInfo>" + entries.toString() + "</SampleInfo></Infos>");
    for (auto _ : state)
        if (! pool.loadTuning (file.getFullPathName()))
            state.SkipWithError ("the tuning file did not load");
    state.counters["fileMB"] = (double) file.getSize() / (1024.0 * 1024.0);
    for (const auto& name : demo.names)
        pool.removeDB (name);
    pool.removeDB ("Empties");
}
BENCHMARK (BM_LoadTuningManyEntries)->Args ({ 100000, 0 })->Args ({ 100000, 61681 })->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace
