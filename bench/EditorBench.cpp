// The editor: construction to its first paint, and page switches with the
// animation off (to a page not built yet, and between built pages). Needs
// an X display (make bench runs under Xvfb); without one they are skipped.
#include "bench/BenchDemoRoot.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tools/common/TorvellX11.h"
#include "ui/ZnUiServices.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using Page = Qel2AudioProcessorEditor::Page;

/** The framework's GUI side and one loaded processor, made on first use on
    the benchmarks' thread and kept for the process. */
struct EditorBenchHost
{
    EditorBenchHost()
    {
        benchDemoRoot();
        torvellInitX11();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ZnUiServices::install();
        Qel2AudioProcessorEditor::registerWithProcessor();
        processor = std::make_unique<Qel2AudioProcessor>();
        processor->waitForLoad();
        processor->parameterList.animationDisabled_ = true;
        processor->parameterList.tooltipsDisabled_ = false;
    }

    std::unique_ptr<Qel2AudioProcessorEditor> open (const char* page)
    {
        processor->parameterList.currentPage_ = page;
        return std::unique_ptr<Qel2AudioProcessorEditor> (
            dynamic_cast<Qel2AudioProcessorEditor*> (processor->createEditorIfNeeded()));
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<Qel2AudioProcessor> processor;
};

EditorBenchHost* benchHost (benchmark::State& state)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
    {
        state.SkipWithError ("needs an X display (make bench runs it under Xvfb)");
        return nullptr;
    }
    static EditorBenchHost host;
    return &host;
}

/** What the host's first paint draws: the whole window with its children. */
void firstPaint (juce::Component& c)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    benchmark::DoNotOptimize (image);
}
} // namespace

static void BM_EditorConstructionToFirstPaint (benchmark::State& state)
{
    auto* host = benchHost (state);
    if (host == nullptr)
        return;
    host->open ("main");   // images decoded once per process, before timing
    for (auto _ : state)
    {
        auto editor = host->open ("main");
        firstPaint (*editor);
        editor.reset();
    }
}
BENCHMARK (BM_EditorConstructionToFirstPaint)->Unit (benchmark::kMillisecond);

static void BM_EditorSwitchToUnbuiltPage (benchmark::State& state)
{
    auto* host = benchHost (state);
    if (host == nullptr)
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto editor = host->open ("riff");
        state.ResumeTiming();
        editor->showPage (Page::main);
        firstPaint (*editor->currentPanel_);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorSwitchToUnbuiltPage)->Unit (benchmark::kMillisecond);

static void BM_EditorSwitchBetweenBuiltPages (benchmark::State& state)
{
    auto* host = benchHost (state);
    if (host == nullptr)
        return;
    auto editor = host->open ("riff");
    editor->showPage (Page::main);
    bool toMain = false;
    for (auto _ : state)
    {
        editor->showPage (toMain ? Page::main : Page::riff);
        firstPaint (*editor->currentPanel_);
        toMain = ! toMain;
    }
}
BENCHMARK (BM_EditorSwitchBetweenBuiltPages)->Unit (benchmark::kMicrosecond);
