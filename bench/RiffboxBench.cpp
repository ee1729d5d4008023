// The riffbox on the audio thread, at the bounds of what it reads: the riff
// player's cost per step at the riff file's bounds (2,048 notes a list,
// steps 0..2,047), where a step plays the notes that begin or end on it
// however many more the lanes hold.
#include "riffbox/XRDRiffbox.h"
#include "riffbox/ZnRiffFile.h"

#include <benchmark/benchmark.h>

namespace
{
/** The riff player's neighbours, counting what reaches them. */
struct CountingLink : ZnRiffEngineLink
{
    void processCtrlMsg (ZnCtrlMsg&) override { ++messages; }
    void processMidi (ZnMidiEvent&, ZnCtrlMsg&) override { ++messages; }
    void convertMessageToMidi (ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg&) override {}
    void addClock (ZnClock*) override {}
    void removeClock (ZnClock*) override {}
    void setParameterFromAudio (int, float) override {}
    void raiseGuiUpdateFlag (int) override {}
    void postCtrlMsgToAudio (const ZnCtrlMsg&) override {}
    void postMidiEventToAudio (const ZnMidiEvent&) override {}

    int64_t messages = 0;
};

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
    CountingLink link;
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

