/*
 * Checks note editing in XRDRiffbox and the tables that turn articulations, FX sounds and
 * harmonics into note numbers. An edit goes through the box into the lists of the riff given to
 * setEditedRiff, and the tests read those lists back directly. RiffTestEngine stands behind the
 * box and records what it is sent, so a test can tell a stopped edit, which sends nothing, from
 * one during playback, which posts note-offs. Bend shapes are tested on a single note, without a
 * box.
 */
#include "RiffTestEngine.h"

#include "riffbox/XRDRiffbox.h"

#include <gtest/gtest.h>

namespace
{
// The box gets a reference to engine and a pointer to riff, so both are declared before it: they
// are built first and destroyed last.
struct EditedRiff
{
    EditedRiff() { box.setEditedRiff (&riff); }

    // Gives the begins in list order, unsorted, so comparing with a fixed vector also checks the
    // order. The lane must have a list, since the pointer is used unchecked.
    std::vector<int> begins (int lane)
    {
        std::vector<int> result;
        for (auto& n : *riff.listForLane (lane))
            result.push_back (n.begin);
        return result;
    }

    RiffTestEngine engine;
    ZnRiff riff;
    XRDRiffbox box { engine, nullptr };
};
} // namespace

TEST (RiffNoteEditing, AddInsertsAfterEqualBeginsWithDefaults)
{
    EditedRiff e;
    auto* first4 = e.box.addNote (4, 1, 7, 100);
    e.box.addNote (2, 1, 7, 100);
    auto* second4 = e.box.addNote (4, 1, 9, 100);
    EXPECT_EQ (e.begins (1), (std::vector<int> { 2, 4, 4 }));
    // Of the two notes at step 4, the one added first (fret 7) stays in front. first4 is read
    // again after later inserts in its lane, so addNote's pointers must survive them.
    EXPECT_EQ (std::next (e.riff.stringNotes[1].begin())->fret, 7);
    EXPECT_EQ (&e.riff.stringNotes[1].back(), second4);
    EXPECT_EQ (first4->fret, 7);

    EXPECT_EQ (first4->kind, ZnRiffNote::stringNote);
    EXPECT_EQ (first4->offVelocity, 65);
    EXPECT_EQ (first4->expressionPos, 50);
    EXPECT_EQ (first4->duration, 100);
    EXPECT_EQ (first4->articulation, 0);
    EXPECT_EQ (first4->string, 1);
    // end is the last step a note covers, not the one after it, so a new one-step note has end
    // equal to begin.
    EXPECT_EQ (first4->end, 4);

    auto* fx = e.box.addNote (3, ZnRiff::fxLane, -1, 90);
    EXPECT_EQ (fx->kind, ZnRiffNote::fxNote);
    EXPECT_EQ (fx->articulation, 6);
    auto* strum = e.box.addNote (3, ZnRiff::strumLane, -1, 90);
    EXPECT_EQ (strum->kind, ZnRiffNote::strumNote);
    EXPECT_EQ (strum->strumTime, 12);
    EXPECT_TRUE (strum->downStrum);
    EXPECT_EQ (strum->chordRoot + strum->chordType + strum->chordPosition, 0);

    // Lanes 6 and -1 have no list. The copy taken here shows that a refused add changes nothing in
    // the whole riff.
    const ZnRiff before = e.riff;
    EXPECT_EQ (e.box.addNote (0, 6, 0, 100), nullptr);
    EXPECT_EQ (e.box.addNote (0, -1, 0, 100), nullptr);
    EXPECT_EQ (e.riff, before);
    EXPECT_TRUE (e.riff.saved);   // editing primitives leave the saved state to their callers
}

TEST (RiffNoteEditing, RemoveTakesTheCoveringNote)
{
    EditedRiff e;
    e.box.addNote (0, 0, 1, 100);
    e.box.addNote (4, 0, 2, 100)->end = 7;
    e.box.removeNote (2, 0, false);   // between the notes
    EXPECT_EQ (e.begins (0), (std::vector<int> { 0, 4 }));
    // Step 6 is no note's begin, but it lies inside 4-7, so that note goes.
    e.box.removeNote (6, 0, false);
    EXPECT_EQ (e.begins (0), (std::vector<int> { 0 }));

    // A strum with its strings takes every string note covering the step.
    e.box.addNote (1, 0, 3, 100)->end = 3;   // starts earlier, still covers 2
    e.box.addNote (2, 2, 3, 100);
    e.box.addNote (5, 3, 3, 100);
    e.box.addNote (2, ZnRiff::strumLane, 0, 100);
    // With true, string lanes are searched as well: step 2 lies in 1-3 on lane 0 and in 2-2 on
    // lane 2, while 0-0 and 5-5 miss it and stay.
    e.box.removeNote (2, ZnRiff::strumLane, true);
    EXPECT_EQ (e.begins (0), (std::vector<int> { 0 }));
    EXPECT_TRUE (e.riff.stringNotes[2].empty());
    EXPECT_EQ (e.begins (3), (std::vector<int> { 5 }));
    EXPECT_TRUE (e.riff.strumNotes.empty());

    // Stopped: nothing reaches the engine.
    EXPECT_TRUE (e.engine.postedMessages.empty());
    EXPECT_TRUE (e.engine.postedEvents.empty());
    EXPECT_TRUE (e.engine.calls.empty());
}

TEST (RiffNoteEditing, RemovingWhilePlayingEndsTheSoundThroughTheAudioQueue)
{
    EditedRiff e;
    double increment = 1.0 / 48000.0;
    auto* n = e.box.addNote (0, 2, 5, 100);
    // Differs from the note's velocity of 100, so the message below shows which of the two is
    // sent.
    n->offVelocity = 44;
    e.box.addNote (1, ZnRiff::fxLane, 0, 77)->articulation = 4;
    e.box.setTimeSignature (2);
    e.box.turnOn (1.0, e.box.multiplier, &increment, 0.0, true, false, true);

    e.box.removeNote (0, 2, false);
    e.box.removeNote (1, ZnRiff::fxLane, false);

    ASSERT_EQ (e.engine.postedMessages.size(), 1u);
    EXPECT_EQ (e.engine.postedMessages[0].type, ZnCtrlMsg::noteOff);
    EXPECT_EQ (e.engine.postedMessages[0].ext.string, 2);
    EXPECT_EQ (e.engine.postedMessages[0].ext.fret, 5);
    EXPECT_EQ (e.engine.postedMessages[0].ext.velocity, 44);
    // The FX note ends as a plain MIDI note-off: sound 4 is note 90, and the second data byte is
    // the note's own velocity, 77.
    ASSERT_EQ (e.engine.postedEvents.size(), 1u);
    EXPECT_EQ (e.engine.postedEvents[0].status, 0x80);
    EXPECT_EQ (e.engine.postedEvents[0].data1, 90);
    EXPECT_EQ (e.engine.postedEvents[0].data2, 77);
    EXPECT_TRUE (e.engine.calls.empty());   // never delivered from the editing thread
}

TEST (RiffNoteEditing, BendTypesSetDefaultShapesOnce)
{
    ZnRiffNote n;
    n.setBendType (2);
    ASSERT_EQ (n.bendPointCount, 4);
    EXPECT_EQ (n.bendPoints[1], (ZnRiffNote::BendPoint { 0.25, 4 }));
    EXPECT_EQ (n.bendPoints[3], (ZnRiffNote::BendPoint { 0.75, 0 }));

    n.bendPoints[1].value = 2;
    n.setBendType (2);   // the same type keeps edited points
    EXPECT_EQ (n.bendPoints[1].value, 2);

    // A different type replaces all points, so the value edited to 2 is lost and point 1 becomes 4
    // at the middle of the note.
    n.setBendType (1);
    ASSERT_EQ (n.bendPointCount, 2);
    EXPECT_EQ (n.bendPoints[1], (ZnRiffNote::BendPoint { 0.5, 4 }));
    n.setBendType (3);
    EXPECT_EQ (n.bendPoints[0], (ZnRiffNote::BendPoint { 0.0, 4 }));
    n.setBendType (0);
    EXPECT_EQ (n.bendPointCount, 0);
    // A type without a shape is still stored, but leaves the note without points.
    n.setBendType (7);
    EXPECT_EQ (n.bendType, 7);
    EXPECT_EQ (n.bendPointCount, 0);
}

TEST (XRDRiffbox, ArticulationsAndSounds)
{
    RiffTestEngine engine;
    XRDRiffbox box { engine, nullptr };

    struct Case { int articulation; bool first, keep; int expected; bool releases; };
    // Articulation 3 depends on both flags: with neither set it gives no key switch (-1), and only
    // first without keep also sends a release to the engine. Articulations 5 and -1 give -1 as
    // well.
    for (auto c : { Case { 0, false, false, 24, false }, Case { 1, true, false, 25, false }, Case { 2, false, true, 26, false },
                    Case { 4, false, false, 31, false }, Case { 3, false, false, -1, false }, Case { 3, true, false, 27, true },
                    Case { 3, true, true, 27, false }, Case { 3, false, true, 27, false }, Case { 5, true, false, -1, false },
                    Case { -1, true, false, -1, false } })
    {
        // Empties the record so that each case is compared with its own calls only.
        engine.calls.clear();
        EXPECT_EQ (box.getArticulationKeyswitch (c.articulation, c.first, c.keep), c.expected) << c.articulation;
        EXPECT_EQ (engine.calls, c.releases ? std::vector<std::string> { "0 ctrl t4 s-1 f-1 v-1" } : std::vector<std::string> {});
    }

    // The notes jump from 82 to 89 after the third sound, so a sound number can't be turned into a
    // note by adding a constant.
    const int fxNotes[] { 80, 81, 82, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98 };
    for (int s = 0; s < XRDRiffbox::numFxSounds; ++s)
        EXPECT_EQ (box.getFxNote (s), fxNotes[s]);
    EXPECT_EQ (box.getDefaultFxArticulation(), 6);
    EXPECT_EQ (box.getFxNote (XRDRiffbox::metronomeSounds_[3]), 92);
    EXPECT_EQ (XRDRiffbox::fxNames_.size(), XRDRiffbox::fxAcronyms_.size());
    EXPECT_EQ (XRDRiffbox::articulationNames_.size(), XRDRiffbox::articulationAcronyms_.size());

    // These results fit open strings at 40, 45, 50 and 55. Frets 12, 7, 5 and 3 add 12, 19, 24 and
    // 31 semitones, so string 3 at fret 5 gives 55 + 24 = 79. Frets 4 and 30 add nothing and give
    // the open string.
    EXPECT_EQ (box.getHarmonicNote (0, 12, 0), 52);
    EXPECT_EQ (box.getHarmonicNote (3, 5, 0), 79);
    EXPECT_EQ (box.getHarmonicNote (1, 4, 0), 45);
    EXPECT_EQ (box.getHarmonicNote (2, 3, 0), 81);
    EXPECT_EQ (box.getHarmonicNote (2, 30, 0), 50);

    // Only the lowest string differs from the default, 38 in place of 40, so fret 7 gives 38 + 19
    // = 57.
    int tuned[4] { 38, 45, 50, 55 };
    XRDRiffbox dropD { engine, tuned };
    EXPECT_EQ (dropD.getHarmonicNote (0, 7, 0), 57);
}
