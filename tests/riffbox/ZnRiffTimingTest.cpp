/*
 * Checks the step and tick arithmetic of riffs, then how a riffbox passes edits on. The static
 * timing functions are compared with tables, and retime() with the values it derives from the
 * riff. Edits take two paths: notifyRiffChanged() posts snapshots to a FIFO from which the reader
 * takes the newest, and riffModified() records history for undo() and redo(). The riff is changed
 * directly in these tests, so one of those calls must follow before the riffbox passes it on or
 * records it.
 */
#include "RiffTestEngine.h"

#include "riffbox/XRDRiffbox.h"
#include "riffbox/ZnRiffTiming.h"
#include "foundation/ZnVocabulary.h"

#include <gtest/gtest.h>

TEST (ZnRiffTiming, StepsAndTicks)
{
    const int steps[] { 8, 12, 16, 12, 12, 9, 20, 24, 28, 32, 24 };
    for (int i = 0; i < numTimeSignatures; ++i)
        EXPECT_EQ (ZnRiffTiming::stepsPerMeasure (i), steps[i]);
    // In signature 2 each quantize doubles the one before, from 30 ticks to 1920. Signatures 10
    // and 5 give two thirds of that: 240 becomes 160 and 1920 becomes 1280.
    EXPECT_EQ (ZnRiffTiming::ticksPerStep (2, 0), 30);
    EXPECT_EQ (ZnRiffTiming::ticksPerStep (2, 6), 1920);
    EXPECT_EQ (ZnRiffTiming::ticksPerStep (10, 3), 160);
    EXPECT_EQ (ZnRiffTiming::ticksPerStep (5, 6), 1280);
}

TEST (ZnRiffTiming, MetronomeTable)
{
    // Clicking steps per signature and quantize "1/64", "1/32", "1/16", "1/8", "1/4" (1/2 and 1/1 as 1/4).
    const std::vector<std::vector<int>> table[numTimeSignatures] {
        { {}, {}, { 4 }, { 2, 6 }, {} },
        { {}, {}, { 0 }, {}, {} },
        { {}, { 8 }, { 4, 12 }, { 2, 6, 10, 14 }, {} },
        { {}, {}, { 0 }, {}, {} },
        { {}, { 6 }, { 3, 9 }, { 3, 9 }, { 3, 9 } },
        { {}, {}, { 6 }, { 3, 6 }, {} },
        { { 16 }, { 8 }, { 4, 12 }, { 2, 6, 10, 12, 14, 16 }, {} },
        { {}, {}, { 12 }, {}, {} },
        { { 16 }, { 8, 24 }, { 4, 12, 20 }, { 2, 6, 10, 16, 20, 24 }, {} },
        { { 16 }, { 8, 24 }, { 4, 12, 20, 28 }, { 2, 6, 10, 14, 18, 22, 26, 30 }, {} },
        { {}, { 12 }, { 6, 18 }, { 3, 9, 15, 21 }, {} },
    };
    for (int sig = 0; sig < numTimeSignatures; ++sig)
    {
        for (int q = 0; q < numQuantizes; ++q)
        {
            std::vector<int> clicks;
            const int n = ZnRiffTiming::stepsPerMeasure (sig);
            // Adding n steps asks about the second measure, so a function that forgot to wrap at
            // the measure length would fail.
            for (int s = 0; s < n; ++s)
                if (ZnRiffTiming::metronomeClicks (s + n, sig, q))   // the second measure
                    clicks.push_back (s);
            EXPECT_EQ (clicks, table[sig][(size_t) std::min (q, 4)]) << TIME_SIGNATURES[sig] << " " << QUANTIZES[q];
        }
    }
}

namespace
{
// Members are destroyed in reverse order, so the riffbox goes first, while the engine it refers to
// and the riff it points to still exist. Keep the box last.
struct Sequencer
{
    Sequencer() { box.setEditedRiff (&riff); }
    RiffTestEngine engine;
    ZnRiff riff;
    XRDRiffbox box { engine, nullptr };
};
} // namespace

TEST (RiffTiming, SignatureQuantizeAndMeasures)
{
    Sequencer s;
    s.riff.measures = 2;
    s.riff.timeSignature = 2;
    s.riff.quantize = 2;
    s.box.retime (true, 120.0);
    EXPECT_EQ (s.box.getStepsPerMeasure(), 16);
    EXPECT_EQ (s.box.getTotalSteps(), 32);
    EXPECT_EQ (s.box.getTicksPerStep(), 120);
    // The multiplier is the step as a part of a quarter note, 120 / 480. In both calls of this
    // test the interval equals the tempo over 120: 1.0 here and 90 / 120 = 0.75 below.
    EXPECT_EQ (s.box.multiplier, 0.25);
    EXPECT_EQ (s.box.interval, 1.0);
    EXPECT_EQ (s.box.stepCount, 1.0);
    EXPECT_EQ (s.box.start, 0.0);

    s.riff.timeSignature = 4;
    s.riff.quantize = 3;
    s.riff.measures = 1;
    s.box.retime (false, 90.0);
    EXPECT_EQ (s.box.getTotalSteps(), 12);
    EXPECT_EQ (s.box.getTicksPerStep(), 160);
    EXPECT_DOUBLE_EQ (s.box.interval, 0.75);

    // Measures from a hostile state never give an empty or oversized riff.
    for (int measures : { 0, -3, 1000 })
    {
        s.riff.measures = measures;
        // Signature 9 has 32 steps per measure, so the bounds stand for 1 to 64 measures, whatever
        // was written into the riff.
        s.box.setTimeSignature (9);
        EXPECT_GE (s.box.getTotalSteps(), 32);
        EXPECT_LE (s.box.getTotalSteps(), 32 * 64);
    }
}

TEST (RiffSnapshots, TheTenthPostIsDroppedAndTheReaderPlaysTheNinth)
{
    Sequencer s;
    for (int i = 1; i <= 10; ++i)
    {
        s.riff.rating = i;
        // The first nine posts find room and the tenth returns false. Reading once empties the
        // queue, so a second read has nothing new.
        EXPECT_EQ (s.box.notifyRiffChanged(), i < 10) << i;
    }
    EXPECT_EQ (s.box.getFifo().numPending(), 9);
    EXPECT_TRUE (s.box.checkAndUpdateRiff());
    EXPECT_EQ (s.box.getFifo().numPending(), 0);
    EXPECT_FALSE (s.box.checkAndUpdateRiff());

    // The next post brings the latest state; old snapshots are freed on the
    // writing side once nobody reads them.
    s.riff.rating = 11;
    EXPECT_TRUE (s.box.notifyRiffChanged());
    // Without freeing, each of these thirty rounds would leave another snapshot behind.
    for (int i = 0; i < 30; ++i)
    {
        s.box.checkAndUpdateRiff();
        s.box.notifyRiffChanged();
    }
    EXPECT_LE (s.box.getFifo().numRetained(), (size_t) ZnRiffFifo::capacity + 1);
}

TEST (RiffSnapshots, ReaderKeepsTheNewest)
{
    ZnRiffFifo fifo;
    ZnRiff riff;
    riff.rating = 1;
    fifo.post (riff);
    riff.rating = 2;
    fifo.post (riff);
    auto newest = fifo.takeNewest();
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (newest->rating, 2);
    // Taking the newest also uses up the older snapshot; rating 1 does not turn up on the next
    // call.
    EXPECT_EQ (fifo.takeNewest(), nullptr);
}

TEST (RiffHistory, UndoRedoAndANewEditAfterUndo)
{
    Sequencer s;
    s.riff.name = "A";
    s.riff.rating = 0;
    // Starts the history with the present state as entry 0 and posts no snapshot. Without this
    // entry the first edit would have nothing to go back to.
    s.box.riffInital (false);
    EXPECT_EQ (s.box.getFifo().numPending(), 0);
    for (int i = 1; i <= 2; ++i)
    {
        s.riff.rating = i;
        s.box.riffModified();
    }
    EXPECT_EQ (s.riff.name, "A*");
    EXPECT_EQ (s.box.getHistorySize(), 3);
    EXPECT_EQ (s.box.getHistoryIndex(), 2);

    EXPECT_TRUE (s.box.undo());
    EXPECT_TRUE (s.box.undo());
    EXPECT_EQ (s.riff.rating, 0);
    EXPECT_FALSE (s.box.undo());

    // Two undos lead back to entry 0 of 3. The new edit drops entries 1 and 2 and becomes entry 1,
    // so the size is 2 and there is nothing to redo.
    s.riff.rating = 7;   // edit B replaces A1 and drops A2
    s.box.riffModified();
    EXPECT_EQ (s.box.getHistoryIndex(), 1);
    EXPECT_EQ (s.box.getHistorySize(), 2);
    EXPECT_EQ (s.box.getHistoryEntry (1).rating, 7);
    EXPECT_FALSE (s.box.redo());
    EXPECT_TRUE (s.box.undo());
    EXPECT_TRUE (s.box.redo());
    EXPECT_EQ (s.riff.rating, 7);

    // Loading restarts the history with one entry, re-stamps lanes and marks saved.
    ZnRiffNote n;
    // A wrong string number on purpose: a loaded FX note must get its lane from the list it sits
    // in.
    n.string = 3;
    s.riff.fxNotes = { n };
    s.box.riffInital (true);
    EXPECT_EQ (s.box.getHistorySize(), 1);
    EXPECT_FALSE (s.box.undo());
    EXPECT_EQ (s.riff.fxNotes.front().string, ZnRiff::fxLane);
    EXPECT_EQ (s.riff.name, "A");
    EXPECT_TRUE (s.riff.saved);
}
