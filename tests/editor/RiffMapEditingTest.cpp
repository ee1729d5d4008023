// Editing the note map with the pointer and the keyboard, as a user does on
// Linux (one key, Ctrl, for both of the design's Cmd and Ctrl).
#include "RiffMapFixture.h"

#include "editor/ZnAlertSound.h"

namespace
{
// These sets hold keys alone; the fixture's press and drag add the left button themselves.
const juce::ModifierKeys none;
const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys ctrlAlt { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier };
auto cell = RiffMapFixture::cell;

// One row of the gesture table: setUp places the starting notes before the history baseline is
// taken, act performs the gesture, and the other fields hold what must be true afterwards.
struct Gesture
{
    const char* name;
    std::function<void (RiffMapFixture&)> setUp;
    std::function<void (RiffMapFixture&)> act;
    // Written in the format of RiffMapFixture::notes, lanes ascending and both step numbers
    // inclusive: "1:0-3f4 4-7f4" is two notes on lane 1, steps 0 to 3 and 4 to 7, both at fret 4.
    std::string notesAfter;
    // Counted on top of the one entry present after setUp, so 0 means the gesture must leave the
    // history alone.
    int historyEntries;
    std::string selectedAfter = "*";   // "*": not checked
};
} // namespace

// Each row runs in its own fixture with a one-measure riff, so rows do not depend on their order.
// Rows that make one history entry are also undone and redone, and those results are compared with
// whole copies of the riff rather than with its text.
TEST (RiffMapEditing, GesturesMakeOneHistoryEntryAndUndoExactly)
{
    const Gesture cases[] {
        { "Alt-click on an empty cell draws a note", [] (RiffMapFixture&) {},
          [] (RiffMapFixture& f) { f.click (cell (2, 1), alt); }, "1:2-2f0", 1, "1@2" },
        { "double click on an empty cell adds a note with the lane's last fret",
          [] (RiffMapFixture& f) { f.add (0, 0, 2, 7); },
          [] (RiffMapFixture& f) {
              // The existing note is clicked first; the note then added at step 5 is expected with
              // the same fret, 7.
              f.click (cell (0, 2));
              // The fixture's click sends a click count of 1, so the double click is spelled out
              // as a press with a count of 2 and a release.
              f.press (cell (5, 2), none, 2);
              f.release (cell (5, 2));
          },
          "2:0-0f7 5-5f7", 1, "2@5" },
        { "Ctrl-clicks toggle notes in and out of the selection",
          [] (RiffMapFixture& f) { f.add (0, 0, 0, 1); f.add (2, 2, 1, 1); f.add (4, 4, 2, 1); },
          [] (RiffMapFixture& f) {
              // The plain click selects 0@0, the next two clicks add 1@2 and 2@4, and the repeated
              // Ctrl-click takes 1@2 out again.
              f.click (cell (0, 0));
              f.click (cell (2, 1), ctrl);
              f.click (cell (4, 2), ctrl);
              f.click (cell (2, 1), ctrl);
          },
          "0:0-0f1 | 1:2-2f1 | 2:4-4f1", 0, "0@0 2@4" },
        { "a click on a note of a larger selection keeps the selection",
          [] (RiffMapFixture& f) { f.add (0, 0, 0, 1); f.add (2, 2, 1, 1); f.add (4, 4, 2, 1); },
          [] (RiffMapFixture& f) {
              f.key ('a', ctrl);
              f.click (cell (2, 1));
          },
          "0:0-0f1 | 1:2-2f1 | 2:4-4f1", 0, "0@0 1@2 2@4" },
        { "the erase tool removes the clicked note",
          [] (RiffMapFixture& f) { f.add (0, 1, 0, 1); f.add (3, 3, 0, 2); },
          [] (RiffMapFixture& f) {
              f.key ('5');
              f.click (cell (3, 0));
          },
          "0:0-1f1", 1, "" },
        { "Ctrl+Alt splits a note at the pointer; the second half stays selected",
          [] (RiffMapFixture& f) { f.add (0, 7, 1, 4).velocity = 33; },
          [] (RiffMapFixture& f) {
              // The plain click selects the note. The split at step 4 then ends the first half one
              // step earlier, so 0-7 becomes 0-3 and 4-7.
              f.click (cell (1, 1));
              f.click (cell (4, 1), ctrlAlt);
          },
          "1:0-3f4 4-7f4", 1, "1@4" },
        { "glue joins two notes and removes the one between them",
          [] (RiffMapFixture& f) { f.add (0, 1, 0, 3); f.add (2, 2, 0, 9); f.add (4, 5, 0, 5); },
          [] (RiffMapFixture& f) {
              // With the two outer notes selected, the joined note runs from the first one's begin
              // to the last one's end, 0 to 5, and keeps the first one's fret 3.
              f.click (cell (0, 0));
              f.click (cell (4, 0), ctrl);
              f.key ('4');
              f.click (cell (0, 0));
          },
          "0:0-5f3", 1 },
        { "glue of one note takes the next note of its string",
          [] (RiffMapFixture& f) { f.add (0, 1, 0, 3); f.add (4, 6, 0, 5); f.add (9, 9, 0, 5); },
          [] (RiffMapFixture& f) {
              // No note is clicked before the tool is chosen. The clicked note 0-1 is joined with
              // 4-6 across the gap into 0-6, and the note at step 9 stays as it was.
              f.key ('4');
              f.click (cell (0, 0));
          },
          "0:0-6f3 9-9f5", 1 },
        { "Shift-drag moves a note to the highest string keeping its pitch",
          [] (RiffMapFixture& f) { f.add (0, 1, 0, 17); },
          [] (RiffMapFixture& f) { f.dragFromTo (cell (0, 0), cell (0, 3), shift); }, "3:0-1f2", 1, "3@0" },
        { "a drag onto the FX lane lands on the lowest string",
          [] (RiffMapFixture& f) { f.add (2, 2, 2, 5); },
          [] (RiffMapFixture& f) { f.dragFromTo (cell (2, 2), cell (6, 4), shift); }, "0:6-6f15", 1 },
        { "a drag past the highest string moves the selection only as far as its top note can go",
          [] (RiffMapFixture& f) { f.add (0, 0, 2, 5); f.add (0, 0, 1, 5); },
          [] (RiffMapFixture& f) {
              // The drag asks for two strings up, but the note on lane 2 has one string above it,
              // so both notes move by one. These strings are 5 semitones apart, which turns fret 5
              // into fret 0 on each.
              f.key ('a', ctrl);
              f.dragFromTo (cell (0, 1), cell (0, 3), shift);
          },
          "2:0-0f0 | 3:0-0f0", 1 },
        { "Alt-drag copies the note and leaves the source",
          [] (RiffMapFixture& f) { f.add (0, 1, 1, 3); },
          [] (RiffMapFixture& f) { f.dragFromTo (cell (0, 1), cell (4, 1), alt); }, "1:0-1f3 4-5f3", 1, "1@4" },
        { "dragging the right end lengthens the note",
          [] (RiffMapFixture& f) { f.add (0, 1, 1, 3); },
          [] (RiffMapFixture& f) { f.dragFromTo ({ 34 * 1 + 28, 86 }, { 34 * 5 + 20, 86 }); }, "1:0-5f3", 1 },
        { "a length drag stops before the next note",
          [] (RiffMapFixture& f) { f.add (0, 1, 1, 3); f.add (4, 4, 1, 3); },
          [] (RiffMapFixture& f) { f.dragFromTo ({ 34 * 1 + 28, 86 }, { 34 * 6 + 20, 86 }); }, "1:0-3f3 4-4f3", 1 },
        { "dragging the body up raises the fret, 20 pixels a fret",
          [] (RiffMapFixture& f) { f.add (0, 2, 1, 3); },
          [] (RiffMapFixture& f) { f.dragFromTo ({ 50, 86 }, { 50, 46 }); }, "1:0-2f5", 1 },
        { "a Ctrl-drag of the body is fine: 4 pixels a fret, for the whole selection",
          [] (RiffMapFixture& f) { f.add (0, 2, 1, 3); f.add (4, 6, 2, 7); },
          [] (RiffMapFixture& f) {
              f.key ('a', ctrl);
              // The pointer rises 86 - 54 = 32 pixels, which at 4 pixels a fret is 8 frets: 3
              // becomes 11 and 7 becomes 15.
              f.dragFromTo ({ 50, 86 }, { 50, 54 }, ctrl);
          },
          "1:0-2f11 | 2:4-6f15", 1, "1@0 2@4" },
        { "a value drag begun on an FX note leaves string notes with an articulation row",
          [] (RiffMapFixture& f) { f.add (0, 2, 4, -1).articulation = 6; f.add (4, 6, 2, 7); },
          [] (RiffMapFixture& f) {
              // Both notes are selected, but the drag starts on the FX note, so it changes
              // articulation (6 to 10) and the string note must keep fret 7. The loop over the
              // string lanes below checks that no articulation above 4 reached it.
              f.key ('a', ctrl);
              f.dragFromTo ({ 50, 121 }, { 50, 1 });
          },
          "2:4-6f7 | 4:0-2s10", 1 },
        { "a rubber band selects without changing the riff",
          [] (RiffMapFixture& f) { f.add (1, 1, 0, 1); f.add (3, 3, 2, 1); f.add (9, 9, 2, 1); },
          [] (RiffMapFixture& f) { f.dragFromTo ({ 5, 60 }, { 34 * 5, 110 }); }, "0:1-1f1 | 2:3-3f1 9-9f1", 0, "0@1 2@3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RiffMapFixture f;
        f.riff.measures = 1;
        // The measure count was set directly on the riff, so timing and map size must be brought
        // in line before any cell position is used.
        f.regrid();
        c.setUp (f);
        // Makes the notes from setUp the starting point of the history, whose size is 1 from here
        // on.
        f.box.riffInital (false);
        f.map().forgetNotes();
        const ZnRiff before = f.riff;

        c.act (f);
        const ZnRiff after = f.riff;
        EXPECT_EQ (f.notes(), c.notesAfter);
        EXPECT_EQ (f.box.getHistorySize(), 1 + c.historyEntries);
        if (c.selectedAfter != "*")
            EXPECT_EQ (f.selected(), c.selectedAfter);
        for (int lane = 0; lane < 4; ++lane)
            for (const auto& n : f.riff.stringNotes[lane])
                EXPECT_TRUE (n.articulation >= 0 && n.articulation <= 4);

        // Rows without an entry have no step to take back, so undo and redo are tried for the
        // others.
        if (c.historyEntries == 1)
        {
            f.key ('z', ctrl);
            EXPECT_TRUE (f.riff == before) << "undo";
            // The selection is a list of note pointers, and undo replaces the riff's notes, so
            // none of the old pointers may remain.
            EXPECT_TRUE (f.map().getSelection().empty());
            f.key ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
            EXPECT_TRUE (f.riff == after) << "redo";
        }
    }
}

// Going up from lane 0 to lane 1 or 3 lowers the fret by 5 or 15 to keep the pitch, and a fret
// that falls outside the neck shifts by an octave of 12. So 17 - 15 = 2 and 2 + 15 = 17 stand,
// while 0 - 5 = -5 becomes 7 and 10 + 15 = 25 becomes 13.
TEST (RiffMapEditing, MovedFretsFollowTheTuning)
{
    struct Case { int fromLane, toLane, fret, expected; };
    const Case cases[] { { 0, 3, 17, 2 }, { 3, 0, 2, 17 }, { 0, 1, 0, 7 }, { 3, 0, 10, 13 } };
    for (const auto& c : cases)
    {
        RiffMapFixture f;
        f.regrid();
        f.add (0, 0, c.fromLane, c.fret);
        f.box.riffInital (false);
        f.dragFromTo (RiffMapFixture::cell (0, c.fromLane), RiffMapFixture::cell (0, c.toLane), shift);
        // ASSERT and not EXPECT: calling front on an empty list is undefined, so a move that did
        // not arrive has to end the test here.
        ASSERT_EQ (f.riff.stringNotes[c.toLane].size(), 1u);
        EXPECT_EQ (f.riff.stringNotes[c.toLane].front().fret, c.expected) << c.fromLane << "->" << c.toLane;
    }
}

// The note covers steps 0 to 3 of lane 1: x = 50 is on its body, 34 * 3 + 25 = 127 is close to its
// right end at 136, and 34 * 8 is an empty cell. All rows share one fixture, so each row presses
// its tool key first.
TEST (RiffMapEditing, ToolsFromKeysAndModifiers)
{
    RiffMapFixture f;
    f.regrid();
    f.add (0, 3, 1, 2);
    struct Case { int key; juce::ModifierKeys mods; juce::Point<int> at; int tool; };
    const Case cases[] {
        { '1', none, { 50, 86 }, ZnRiffMapV2::selectTool },
        { '1', shift, { 50, 86 }, ZnRiffMapV2::moveTool },
        { '1', alt, { 50, 86 }, ZnRiffMapV2::copyMoveTool },
        { '1', alt, { 34 * 8, 86 }, ZnRiffMapV2::drawTool },
        { '1', ctrlAlt, { 50, 86 }, ZnRiffMapV2::splitTool },
        { '1', none, { 34 * 3 + 25, 86 }, ZnRiffMapV2::lengthDragTool },
        { '2', none, { 50, 86 }, ZnRiffMapV2::moveTool },
        { '3', none, { 50, 86 }, ZnRiffMapV2::splitTool },
        { '4', none, { 50, 86 }, ZnRiffMapV2::glueTool },
        { '5', none, { 50, 86 }, ZnRiffMapV2::eraseTool },
        { '6', none, { 34 * 8, 86 }, ZnRiffMapV2::drawTool },
        { '6', none, { 50, 86 }, ZnRiffMapV2::lengthDragTool },
        { juce::KeyPress::numberPad0 + 4, none, { 50, 86 }, ZnRiffMapV2::glueTool },
    };
    for (const auto& c : cases)
    {
        f.key (c.key);
        f.move (c.at, c.mods);
        // Modifiers reach the map with the mouse move and also through this callback; the
        // effective tool is read after both.
        f.map().modifierKeysChanged (c.mods);
        EXPECT_EQ (f.map().getEffectiveTool(), c.tool) << (char) c.key << " at " << c.at.x;
    }
    // The pointer leaving the map from a note hovered with the Draw tool
    // leaves the Draw tool in effect, not the length tool of the hover.
    f.key ('6');
    f.move ({ 50, 86 });
    ASSERT_EQ (f.map().getEffectiveTool(), ZnRiffMapV2::lengthDragTool);
    f.map().mouseExit (f.event ({ 50, 300 }, none));
    EXPECT_EQ (f.map().getEffectiveTool(), ZnRiffMapV2::drawTool);
}

// Tries three ways in: drawing by Alt-click, moving by Shift-drag and a direct operation call. The
// note and the single history entry must survive them all.
TEST (RiffMapEditing, DisabledMapRefusesEdits)
{
    RiffMapFixture f;
    f.regrid();
    f.add (0, 1, 1, 3);
    f.box.riffInital (false);
    f.map().setEditEnabled (false);
    f.click (cell (4, 1), alt);
    f.dragFromTo (cell (0, 1), cell (4, 1), shift);
    f.map().editOperation (ZnRiffMapV2::clearAllOp);
    EXPECT_EQ (f.notes(), "1:0-1f3");
    EXPECT_EQ (f.box.getHistorySize(), 1);
}
