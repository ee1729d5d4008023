// The readers of the preset, riff and translation libraries at their size caps, on the
// shapes that cost a reader most for its size: many tiny elements, many attributes on one
// element, long text, elements the reader applies one by one, and for the folder scan a riff
// folder of files whose root start tags fill the head it reads.
//   BM_MetadataScan/long-root-tags          one file's metadata (ZnPresetManager::updatePresetInfo)
//   BM_FXPreset/<kind>-<shape>              XRDPresetBinding::loadFXPreset at maxFXPresetBytes
//   BM_GlobalPreset/<shape>                 ZnPreset::readGlobalPreset and the state load, at
//                                           maxGlobalPresetBytes
//   BM_RiffFile/<shape>                     ZnRiffFile::loadRiff at its maxFileBytes
//   BM_RiffFile/largest-written             the largest riff the product writes (four full string
//                                           lists with bend points and a full effects list), read back
//   BM_Translation/<shape>                  ZnLocalisedStrings::readTranslation at its maxTranslationBytes
//   BM_TuningFile/<shape>                   ZnSamplePool::loadTuning at the file reader's 64 MB default,
//                                           with no database loaded (the walk and the tree alone)
//   BM_ReadersBaseline                      nothing read: the process's own memory
// Counters: file_bytes, and peak_rss_mb (the process's peak so far: run one benchmark a
// process, --benchmark_filter, to read a reader's peak). Files are written in pieces to a
// private data root (TORVELL_DATA_ROOT is set to it), so that writing them adds no peak.
#include "bench/BenchApi.h"
#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnPluginExtAPI.h"
#include "engine/ZnSamplePool.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnLocalisedStrings.h"
#include "foundation/ZnUtility.h"
#include "parameters/LocalParameters.h"
#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPreset.h"
#include "presets/ZnPresetManager.h"
#include "riffbox/ZnRiffFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace
{
/** A private data root for the process, so that the parameter list's libraries and settings
    never touch the user's. */
const juce::File& benchFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::createTempFile ("torvell-readers-bench");
        f.createDirectory();
        setenv ("TORVELL_DATA_ROOT", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder;
}

/** Writes head, then unit repeated while the file stays within bytes, then tail, in pieces. */
juce::File writeRepeated (const juce::String& name, const std::string& head, const std::string& unit,
                          const std::string& tail, juce::int64 bytes)
{
    const auto file = benchFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (head.data(), head.size());
    const auto count = (bytes - (juce::int64) head.size() - (juce::int64) tail.size()) / (juce::int64) unit.size();
    const auto perPiece = std::max<juce::int64> (1, 65536 / (juce::int64) unit.size());
    std::string piece;
    for (juce::int64 i = 0; i < perPiece; ++i)
        piece += unit;
    juce::int64 written = 0;
    for (; written + perPiece <= count; written += perPiece)
        out.write (piece.data(), piece.size());
    for (; written < count; ++written)
        out.write (unit.data(), unit.size());
    out.write (tail.data(), tail.size());
    out.flush();
    return file;
}

/** One of the shapes that cost a reader most, as the document of root (with its own
    attributes): many tiny elements, many attributes on the root, long text, or elements the
    reader applies (element, one complete child element, repeated). */
enum class Shape { tinyElements, manyAttributes, longText, elements };

juce::File writeShape (const juce::String& name, const std::string& root, const std::string& rootAttributes,
                       Shape shape, const std::string& element, juce::int64 bytes)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string open = declaration + "<" + root + " " + rootAttributes;
    const std::string close = "</" + root + ">\n";
    switch (shape)
    {
        case Shape::tinyElements:   return writeRepeated (name, open + ">", "<a/>", close, bytes);
        case Shape::manyAttributes: return writeRepeated (name, open, " a=\"\"", "/>\n", bytes);
        case Shape::longText:       return writeRepeated (name, open + ">", "x", close, bytes);
        case Shape::elements:       return writeRepeated (name, open + ">", element, close, bytes);
    }
    return {};
}

void report (benchmark::State& state, const juce::File& file)
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    state.counters["file_bytes"] = (double) file.getSize();
    state.counters["peak_rss_mb"] = (double) usage.ru_maxrss / 1024.0;
}

/** A parameter list with an effects rack, every default dispatched, as the plug-in has it. */
struct ListWithRack
{
    ListWithRack()
    {
        ZnUtility::initPowerOf2();
        list = std::make_unique<XRDParameterList> (&api, &instrument, nullptr,
                                                   [] (const juce::String&) { return juce::String ("KeyNotFound"); },
                                                   LocalAppInfo::getInstance());
        api.list = list.get();
        rack = std::make_unique<ZnFxModuleV1> (&instrument, list.get());
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            list->setParameter (id, list->getParam (id)->default_);
        rack->reInit (true);
        rack->setEngineRate (48000.0f);
        rack->reInit (false);
    }

    BenchApi api;
    ZnInstrument instrument;
    std::unique_ptr<XRDParameterList> list;
    std::unique_ptr<ZnFxModuleV1> rack;
};

void runFXPreset (benchmark::State& state, PresetType kind, Shape shape, std::string element)
{
    benchFolder();
    ZnPreset::Range range;
    ZnPreset::rangeOf (kind, range);
    const auto file = writeShape ("preset." + juce::String (range.rootName), range.rootName,
                                  "Author=\"\" Category=\"Rock\" Rating=\"0\"", shape, element, ZnPreset::maxFXPresetBytes);
    ListWithRack x;
    bool loaded = false;
    for (auto _ : state)
        loaded = XRDPresetBinding::loadFXPreset (*x.list, file.getFullPathName(), kind);
    state.counters["loaded"] = loaded ? 1 : 0;
    report (state, file);
}

void runGlobalPreset (benchmark::State& state, Shape shape, std::string element)
{
    benchFolder();
    const auto file = writeShape ("preset.qelstate", "XRD_STATE", "Author=\"\" Category=\"\" Type=\"\" Rating=\"0\"", shape,
                                  element, ZnPreset::maxGlobalPresetBytes);
    ListWithRack x;
    bool loaded = false;
    for (auto _ : state)
    {
        const auto document = ZnPreset::readGlobalPreset (file.getFullPathName());
        loaded = document != nullptr && x.list->loadState (*document);
    }
    state.counters["loaded"] = loaded ? 1 : 0;
    report (state, file);
}

void runRiffFile (benchmark::State& state, Shape shape, std::string element)
{
    benchFolder();
    const auto file = writeShape ("riff.briff", "Riff", "Author=\"\" Measures=\"64\" Tempo=\"120\"", shape, element,
                                  ZnRiffFile::maxFileBytes);
    ZnRiff given;
    given.path = benchFolder().getFullPathName();
    given.name = "riff";
    bool loaded = false;
    size_t notes = 0;
    for (auto _ : state)
    {
        ZnRiff read;
        loaded = ZnRiffFile::loadRiff (read, given);
        notes = read.fxNotes.size();
        for (const auto& list : read.stringNotes)
            notes += list.size();
    }
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["notes"] = (double) notes;
    report (state, file);
}

void runTranslation (benchmark::State& state, std::string head, std::string line, std::string tail)
{
    const auto file = writeRepeated ("Translation_EN.txt", head, line, tail, ZnLocalisedStrings::maxTranslationBytes);
    bool loaded = false;
    for (auto _ : state)
        loaded = ZnLocalisedStrings::readTranslation (file) != nullptr;
    state.counters["loaded"] = loaded ? 1 : 0;
    report (state, file);
}

void runMetadataScan (benchmark::State& state)
{
    // The root start tag fills the head: a thousand attributes around the ones read, with
    // second occurrences after them.
    std::string padding;
    for (int i = 0; i < 550; ++i)
        padding += " Pad=\"\"";
    const std::string tag = "<Riff tempo=\"1\"" + padding
                            + " Author=\"Ann\" Category=\"Funk\" Rating=\"3\" Key=\"E\" Type=\"Groove\" Tempo=\"90\""
                              " Quantize=\"1/16\" Time-Signature=\"4/4\" Chord=\"Em7\" Measures=\"2\""
                            + padding + " Author=\"Second\" Tempo=\"999\"/>\n";
    const auto file = writeRepeated ("long-root-tag.briff", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", tag, "",
                                     (juce::int64) tag.size() + 40);
    PresetInfo info;
    for (auto _ : state)
    {
        ZnPresetManager::updatePresetInfo (info, file);
        benchmark::DoNotOptimize (info.tempo);
    }
    state.counters["tempo"] = info.tempo;
    report (state, file);
}

void runLargestRiff (benchmark::State& state)
{
    ZnRiff riff;
    riff.path = benchFolder().getFullPathName();
    riff.name = "largest";
    riff.measures = 64;
    const auto note = [] (int step)
    {
        ZnRiffNote n;
        n.begin = n.end = step;
        n.velocity = n.offVelocity = 127;
        n.fret = 22;
        n.legato = 2;   // the longest names
        n.bendType = 2;
        n.bendPointCount = ZnRiffNote::maxBendPoints;
        for (int i = 0; i < ZnRiffNote::maxBendPoints; ++i)
            n.bendPoints[(size_t) i] = { 0.123456789 * (i + 1), 4 };
        n.vibratoRange = 100;
        return n;
    };
    for (int step = 0; step <= ZnRiffFile::maxStep; ++step)
    {
        for (int list = 0; list < ZnRiff::numStringLists; ++list)
            riff.stringNotes[list].push_back (note (step));
        auto fx = note (step);
        fx.kind = ZnRiffNote::fxNote;
        fx.articulation = 0;
        riff.fxNotes.push_back (fx);
    }
    ZnRiffFile::saveRiff (riff);
    const auto file = ZnRiffFile::riffFile (riff);
    bool loaded = false;
    for (auto _ : state)
    {
        ZnRiff read;
        loaded = ZnRiffFile::loadRiff (read, riff);
    }
    state.counters["loaded"] = loaded ? 1 : 0;
    report (state, file);
}

void runTuningFile (benchmark::State& state, Shape shape)
{
    benchFolder();
    const std::string sample = "<Sample ID=\"1\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\""
                               " Cycle=\"0\" Tune=\"12\" Gain=\"0.9\"/>";
    const auto file = shape == Shape::elements
                          ? writeRepeated ("tuning.QELFg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Infos><SampleInfo>", sample,
                                           "</SampleInfo></Infos>\n", 64 * 1024 * 1024)
                          : writeShape ("tuning.QELFg", "Infos", "", shape, {}, 64 * 1024 * 1024);
    bool loaded = false;
    for (auto _ : state)
        loaded = ZnSamplePool::getInstance().loadTuning (file.getFullPathName());
    state.counters["loaded"] = loaded ? 1 : 0;
    report (state, file);
}

/** Registers one run of function (arguments...) as name, in milliseconds. */
template <typename Function, typename... Arguments>
void registerOnce (const std::string& name, Function function, Arguments... arguments)
{
    benchmark::RegisterBenchmark (name.c_str(), function, arguments...)->Unit (benchmark::kMillisecond)->Iterations (1);
}

const bool registered = []
{
    const auto fx = [] (const char* name, PresetType kind, Shape shape, const char* element = "")
    { registerOnce (std::string ("BM_FXPreset/") + name, runFXPreset, kind, shape, std::string (element)); };
    fx ("compressor-tiny-elements", Compressor, Shape::tinyElements);
    fx ("compressor-many-attributes", Compressor, Shape::manyAttributes);
    fx ("compressor-long-text", Compressor, Shape::longText);
    fx ("compressor-parameters", Compressor, Shape::elements,
        "<Parameter Name=\"FX-Comp-Ratio\" Value=\"3\"/><Parameter Name=\"FX-Comp-Ratio\" Value=\"5\"/>");
    fx ("equaliser-parameters", EQ, Shape::elements,
        "<Parameter Name=\"FX-EQ-FilterType1\" Value=\"2\"/><Parameter Name=\"FX-EQ-Freq1\" Value=\"1000\"/>"
        "<Parameter Name=\"FX-EQ-FilterType1\" Value=\"3\"/><Parameter Name=\"FX-EQ-Freq1\" Value=\"2000\"/>");
    fx ("reverb-parameters", Reverb, Shape::elements,
        "<Parameter Name=\"FX-Reverb-IRType\" Value=\"1\"/><Parameter Name=\"FX-Reverb-Size\" Value=\"10\"/>"
        "<Parameter Name=\"FX-Reverb-IRType\" Value=\"2\"/><Parameter Name=\"FX-Reverb-Size\" Value=\"90\"/>");
    fx ("delay-parameters", Echo, Shape::elements,
        "<Parameter Name=\"FX-Delay-Grid\" Value=\"2\"/><Parameter Name=\"FX-Delay-Grid\" Value=\"5\"/>");

    const auto global = [] (const char* name, Shape shape, const char* element = "")
    { registerOnce (std::string ("BM_GlobalPreset/") + name, runGlobalPreset, shape, std::string (element)); };
    global ("tiny-elements", Shape::tinyElements);
    global ("many-attributes", Shape::manyAttributes);
    global ("long-text", Shape::longText);
    global ("parameters", Shape::elements, "<Parameter Name=\"FX-Comp-Ratio\" Value=\"3\"/>");

    const auto riff = [] (const char* name, Shape shape, const char* element = "")
    { registerOnce (std::string ("BM_RiffFile/") + name, runRiffFile, shape, std::string (element)); };
    riff ("tiny-elements", Shape::tinyElements);
    riff ("many-attributes", Shape::manyAttributes);
    riff ("long-text", Shape::longText);
    riff ("string-notes", Shape::elements,
          "<String ID=\"4\"><Note FX=\"0\" Velocity=\"100\" Off-Velocity=\"64\" Begin=\"1\" End=\"2\" Articulation=\"Sus\""
          " Fret=\"3\" Legato=\"No Legato\" ExpPos=\"50\" Bend-Type=\"Bend\" Vibrato-Percentage=\"0\""
          " Duration-Percentage=\"100\"><Bend-Point Position=\"0.25\" Value=\"2\"/></Note></String>");
    riff ("fx-notes", Shape::elements,
          "<Note FX=\"1\" Velocity=\"100\" Off-Velocity=\"0\" Begin=\"1\" End=\"2\" Articulation=\"Buzz\"/>");

    registerOnce ("BM_RiffFile/largest-written", runLargestRiff);
    registerOnce ("BM_TuningFile/tiny-elements", runTuningFile, Shape::tinyElements);
    registerOnce ("BM_TuningFile/samples", runTuningFile, Shape::elements);

    const auto translation = [] (const char* name, const char* head, const char* line, const char* tail = "")
    {
        registerOnce (std::string ("BM_Translation/") + name, runTranslation, std::string (head), std::string (line),
                      std::string (tail));
    };
    translation ("short-lines", "language: English\n", "x\n");
    translation ("empty-lines", "language: English\n", "\n");
    translation ("language-lines", "", "language: x\n");
    translation ("long-translation", "language: English\n\"Save\" = \"", "y", "\"\n");
    translation ("countries", "language: English\ncountries:", " en");

    benchmark::RegisterBenchmark ("BM_MetadataScan/long-root-tags", runMetadataScan)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("BM_ReadersBaseline", [] (benchmark::State& state)
                                  {
                                      for (auto _ : state)
                                          benchmark::DoNotOptimize (state.iterations());
                                      rusage usage {};
                                      getrusage (RUSAGE_SELF, &usage);
                                      state.counters["peak_rss_mb"] = (double) usage.ru_maxrss / 1024.0;
                                  })
        ->Iterations (1);
    return true;
}();
} // namespace
