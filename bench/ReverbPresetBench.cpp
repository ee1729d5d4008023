// Loading a reverb preset that names many user responses ("third_IR" elements) into the effects
// rack as the plug-in builds it, with the user response current (type 4), as the preset bar
// does: BM_ReverbPresetUserIR/<shape>/<elements>, wall time of one load. The shapes: two
// 2-second stereo response files alternating; the current response and a 2-second file the
// reverb refuses after reading it whole (its last sample not a number) alternating, the refused
// one last. <elements> up to what the reader's 1 MB cap holds.
#include "bench/BenchRack.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPreset.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;

/** A decaying noise response of seconds at 48 kHz, 24-bit stereo; with a last sample that is
    not a number (32-bit float), one the reverb refuses only after reading every sample. */
void writeResponse (const juce::File& file, double seconds, int seed, bool notANumberLast = false)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, notANumberLast ? 32 : 24, {}, 0));
    const int frames = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, frames);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (random.nextFloat() - 0.5f) * std::exp (-3.0f * (float) i / (float) frames));
    if (notANumberLast)
        buffer.setSample (1, frames - 1, std::numeric_limits<float>::quiet_NaN());
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

enum class Shape
{
    twoResponses,
    refusedLast
};

void loadPreset (benchmark::State& state, Shape shape)
{
    const int elements = (int) state.range (0);
    BenchRack bench (sampleRate);
    auto& list = bench.list;
    auto& rack = bench.rack;

    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    const auto a = folder.getChildFile ("a.wav"), b = folder.getChildFile ("b.wav"), refused = folder.getChildFile ("r.wav");
    writeResponse (a, 2.0, 1);
    writeResponse (b, 2.0, 2);
    writeResponse (refused, 2.0, 3, true);

    juce::String children = "<Parameter Name=\"FX-Reverb-IRType\" Value=\"4\"/>";
    const auto& second = shape == Shape::twoResponses ? b : refused;
    for (int i = 0; i < elements; ++i)
        children << "<third_IR path=\"" << (i % 2 == 0 ? a : second).getFullPathName() << "\"/>";
    const auto preset = folder.getChildFile ("many.fxreverbstate");
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Reverb Author=\"\" Category=\"Rock\" Rating=\"0\">"
                            + children + "</Reverb>");
    if (preset.getSize() > ZnPreset::maxFXPresetBytes)
    {
        state.SkipWithError ("preset past the reader's cap");
        folder.deleteRecursively();
        return;
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        // Every load starts from the same place: the first file current, not the one named last.
        juce::String error;
        rack.reverb.loadUserIR (a, error);
        list->setParameter (FX_Reverb_IRType, 4.0f);
        // The refusals' lines are the reader's own; kept out of the figures' way.
        std::cerr.setstate (std::ios::failbit);
        state.ResumeTiming();
        const bool loaded = XRDPresetBinding::loadFXPreset (*list, preset.getFullPathName(), Reverb);
        state.PauseTiming();
        std::cerr.clear();
        if (! loaded)
            state.SkipWithError ("preset not loaded");
        state.ResumeTiming();
    }
    state.counters["preset_kb"] = (double) preset.getSize() / 1024.0;
    folder.deleteRecursively();
}

const bool registered = []
{
    for (const auto& [name, shape] : { std::pair { "two_responses", Shape::twoResponses },
                                       std::pair { "refused_last", Shape::refusedLast } })
        benchmark::RegisterBenchmark ((std::string ("BM_ReverbPresetUserIR/") + name).c_str(), loadPreset, shape)
            ->Arg (2)
            ->Arg (200)
            ->Arg (23000)
            ->Iterations (1)
            ->Unit (benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();
} // namespace
