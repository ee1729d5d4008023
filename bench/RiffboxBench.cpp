// The riffbox on the audio thread and in the MIDI import, at the bounds of
// what it reads: the riff player's cost per step at the riff file's bounds
// (2,048 notes a list, steps 0..2,047), where a step plays the notes that
// begin or end on it however many more the lanes hold; the import's cost
// per note-on up to the import's file bound, whatever its lane holds.
#include "bench/BenchCountingLink.h"
#include "riffbox/XRDRiffbox.h"
#include "riffbox/ZnRiffFile.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
ZnRiffNote oneStepNote (int step, int list)
{
    ZnRiffNote n;
    n.kind = list == ZnRiff::fxLane ? ZnRiffNote::fxNote : ZnRiffNote::stringNote;
    n.begin = n.end = step;
    n.string = list;
    n.fret = 5;
    n.velocity = n.offVelocity = 100;
    n.articulation = list == ZnRiff::fxLane ? 3 : 0;
    return n;
}

/** Plays steps of a riff of `measures` measures (time signature `signature`)
    whose four strings and FX lane each hold a one-step note on every step
    from 0, notesPerList in all: those from the riff's end on never sound. */
void runRiffSteps (benchmark::State& state, int signature, int measures)
{
    const int notesPerList = (int) state.range (0);
    BenchCountingLink link;
    const int openStrings[ZnRiffbox::numStrings] { 40, 45, 50, 55 };
    XRDRiffbox box (link, openStrings);
    ZnRiff riff;
    riff.measures = measures;
    riff.timeSignature = signature;
    riff.quantize = 0;   // 1/64
    for (int list = 0; list <= ZnRiff::fxLane; ++list)
        for (int step = 0; step < notesPerList; ++step)
            riff.listForLane (list)->push_back (oneStepNote (step, list));
    box.setEditedRiff (&riff);
    box.retime (true, 999.0);
    box.riffInital (true);
    box.checkAndUpdateRiff();

    for (auto _ : state)
    {
        box.onHit();
        benchmark::DoNotOptimize (link.messages);
    }
    state.counters["steps"] = box.getTotalSteps();
    state.counters["messages_per_step"] = benchmark::Counter (double (link.messages) / double (state.iterations()));
}
} // namespace

// A measure of 4/4 (16 steps) whose lists run on past its end.
static void BM_RiffStepNotesPastTheEnd (benchmark::State& state) { runRiffSteps (state, 2, 1); }
BENCHMARK (BM_RiffStepNotesPastTheEnd)->Arg (16)->Arg (128)->Arg (ZnRiffFile::maxNotesPerList);

// 64 measures of 32 steps: every list full, every note inside the riff.
static void BM_RiffStepFullRiff (benchmark::State& state) { runRiffSteps (state, 9, ZnRiff::maxMeasures); }
BENCHMARK (BM_RiffStepFullRiff)->Arg (ZnRiffFile::maxNotesPerList);

namespace
{
/** A format 0 file of events note-ons of note 40 in running status, ticks
    apart at 480 ticks per quarter. */
juce::MemoryBlock runningNoteOns (size_t events, int ticks)
{
    juce::MemoryOutputStream out;
    out.write ("MThd\0\0\0\6\0\0\0\1\1\xe0MTrk", 18);
    out.writeIntBigEndian ((int) (events * 3 + 1));
    out.write ("\0\x90\x28\x64", 4);
    for (size_t i = 1; i < events; ++i)
    {
        out.writeByte ((char) ticks);
        out.write ("\x28\x64", 2);
    }
    return out.getMemoryBlock();
}

/** Imports range(0) note-ons a step apart on the 1/64 grid of 64 measures
    of 32 steps: each lands on a step of its own up to the riff's 2,048th,
    the rest on its last. */
void runImport (benchmark::State& state)
{
    const auto events = (size_t) state.range (0);
    const auto bytes = runningNoteOns (events, 30);
    BenchCountingLink link;
    const int openStrings[ZnRiffbox::numStrings] { 40, 45, 50, 55 };
    XRDRiffbox box (link, openStrings);
    ZnRiff riff;
    riff.timeSignature = 9;   // 32 steps a measure
    riff.quantize = 0;        // 1/64: 30 riff ticks a step
    box.setEditedRiff (&riff);
    box.retime (true, 120.0);
    bool read = false;
    for (auto _ : state)
        read = box.convertMidiDataToRiff (bytes.getData(), bytes.getSize(), 0, 0);
    state.SetItemsProcessed ((int64_t) (state.iterations() * events));
    state.counters["read"] = read ? 1 : 0;
    state.counters["notes"] = (double) riff.stringNotes[0].size();
}
} // namespace

// Up to the full lane, then to the import's file bound (2 MB).
static void BM_RiffMidiImportOneLane (benchmark::State& state) { runImport (state); }
BENCHMARK (BM_RiffMidiImportOneLane)->Arg (256)->Arg (2048)->Arg (16384)
    ->Arg ((ZnRiffbox::maxImportFileBytes - 23) / 3)->Unit (benchmark::kMillisecond);
