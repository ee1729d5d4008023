// The note map's commands (keys, edit operations, attributes) and auditions.
#include "RiffMapFixture.h"

#include "../ui/ScriptedDialogService.h"
#include "editor/ZnAlertSound.h"

using Events = std::vector<std::string>;

namespace
{
const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };

/** A 2-measure 4/4 riff (32 steps) whose history starts with its notes. */
struct CommandFixture : RiffMapFixture
{
    // Two measures are set before regrid(), so the cases below work on steps 0 to 31.
    CommandFixture()
    {
        riff.measures = 2;
        regrid();
    }
    // Call it after the notes are added. It leaves one history entry holding them and nothing
    // selected, so undo has nowhere to go until a command has run.
    void start()
    {
        box.riffInital (false);
        map().forgetNotes();
    }
    // Each pair is {step, lane}. The selection is built with real clicks: the first replaces what
    // was selected, the later ones hold Ctrl to add to it.
    void selectAt (std::initializer_list<std::pair<int, int>> cells)
    {
        map().forgetNotes();
        bool first = true;
        for (auto [step, lane] : cells)
        {
            click (cell (step, lane), first ? juce::ModifierKeys() : ctrl);
            first = false;
        }
    }
};
} // namespace

// Each case starts from two notes on lane 0, steps 0-1 at fret 3 and steps 4-5 at fret 5, runs one
// action, and compares the notes, the growth of the history and the number of alerts.
TEST (RiffMapCommands, EditOperations)
{
    struct Case
    {
        const char* name;
        std::function<void (CommandFixture&)> act;
        // The text groups notes by lane: "0:0-1f3 4-5f5" is lane 0 with steps 0-1 at fret 3 and
        // steps 4-5 at fret 5. Lanes are parted by " | ", and an empty string means that no notes
        // are left.
        std::string notesAfter;
        // Counted as growth since start(), so 0 means either that nothing was recorded or that the
        // history was restarted, as in the new riff case.
        int historyEntries;
        int alerts;
    };
    // Duplicate shifts the whole selection behind its last step: notes at 0-1 and 4-5 end at 5, so
    // the copies begin at 6 and keep their gap, giving 6-7 and 10-11.
    const Case cases[] {
        { "undo at the first entry only alerts", [] (CommandFixture& f) { f.key ('z', ctrl); }, "0:0-1f3 4-5f5", 0, 1 },
        { "redo at the last entry only alerts",
          [] (CommandFixture& f) { f.key ('z', juce::ModifierKeys (ctrl.getRawFlags() | juce::ModifierKeys::shiftModifier)); },
          "0:0-1f3 4-5f5", 0, 1 },
        { "duplicate places the copies after the copied notes",
          [] (CommandFixture& f) { f.selectAt ({ { 0, 0 }, { 4, 0 } }); f.key ('d', ctrl); },
          "0:0-1f3 4-5f5 6-7f3 10-11f5", 1, 0 },
        { "copy then paste at the play start pastes nothing over the source",
          [] (CommandFixture& f) { f.selectAt ({ { 0, 0 } }); f.key ('c', ctrl); f.key ('v', ctrl); },
          "0:0-1f3 4-5f5", 0, 0 },
        { "a paste over a longer note shortens it",
          [] (CommandFixture& f) {
              // The copy lands on step 1, inside the note at 0-1, which is cut back to 0-0. The
              // copy itself takes only step 1, though its source is two steps long.
              f.selectAt ({ { 4, 0 } });
              f.key ('c', ctrl);
              f.map().pasteAt (1);
          },
          "0:0-0f3 1-1f5 4-5f5", 1, 0 },
        { "a paste past the last step alerts and places nothing",
          [] (CommandFixture& f) {
              // The first copy would fit at 28-29, but the second would begin at 32, past the last
              // step 31. The paste is all or nothing, so neither is placed and no history entry is
              // made.
              f.selectAt ({ { 0, 0 }, { 4, 0 } });
              f.key ('c', ctrl);
              f.map().pasteAt (28);
          },
          "0:0-1f3 4-5f5", 0, 1 },
        { "a note pasted on the last step is placed", [] (CommandFixture& f) {
              // The source spans two steps and would reach step 32. Because it begins inside the
              // riff it is placed and cut to 31-31, without an alert.
              f.selectAt ({ { 0, 0 } });
              f.key ('c', ctrl);
              f.map().pasteAt (31);
          },
          "0:0-1f3 4-5f5 31-31f3", 1, 0 },
        { "cut removes the selection", [] (CommandFixture& f) { f.selectAt ({ { 4, 0 } }); f.key ('x', ctrl); }, "0:0-1f3", 1, 0 },
        { "Delete removes the selection",
          [] (CommandFixture& f) { f.selectAt ({ { 0, 0 } }); f.key (juce::KeyPress::deleteKey); }, "0:4-5f5", 1, 0 },
        { "Ctrl+Backspace clears all", [] (CommandFixture& f) { f.key (juce::KeyPress::backspaceKey, ctrl); }, "", 1, 0 },
        { "new riff restarts the history",
          [] (CommandFixture& f) { f.map().editOperation (ZnRiffMapV2::newRiffOp); }, "", 0, 0 },
        { "legato reaches to the next note or the end of the measure",
          [] (CommandFixture& f) {
              // Only notes on the same lane stop the stretch: the note at 18 on lane 1 runs to 31
              // despite the notes on lane 2. The note at 4 stops at 15, the end of the first
              // measure, and the unselected note at 21 keeps its length.
              f.add (18, 19, 1, 2);
              f.add (20, 20, 2, 2);
              f.add (21, 21, 2, 2);
              // Starting again puts the added notes into the first history entry, so the operation
              // under test accounts for the single entry expected.
              f.start();
              f.selectAt ({ { 0, 0 }, { 4, 0 }, { 18, 1 }, { 20, 2 } });
              f.map().editOperation (ZnRiffMapV2::legatoOp);
          },
          "0:0-3f3 4-15f5 | 1:18-31f2 | 2:20-20f2 21-21f2", 1, 0 },
        { "restrict ends a note where a note of another string begins",
          [] (CommandFixture& f) {
              // The note at 4 now runs to 11 and is cut to 6 by the string note at 7. The note at
              // 0-9 is cut to 3 by the one at 4, not by the note that begins with it on step 0.
              // The lane 4 note at 8 cuts nothing.
              f.riff.stringNotes[0].back().end = 11;
              f.add (7, 7, 2, 1);
              f.add (0, 9, 3, 1);
              f.add (8, 8, 4, -1);
              f.start();
              f.selectAt ({ { 4, 0 }, { 0, 3 } });
              f.map().editOperation (ZnRiffMapV2::restrictOp);
          },
          "0:0-1f3 4-6f5 | 2:7-7f1 | 3:0-3f1 | 4:8-8s6", 1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CommandFixture f;
        f.add (0, 1, 0, 3);
        f.add (4, 5, 0, 5);
        f.start();
        // The alert counter is static and carries over from earlier cases, so only the difference
        // counts. Both baselines are taken after start() to leave the setup out.
        const int alertsBefore = ZnAlertSound::count();
        const int historyBefore = f.box.getHistorySize();
        c.act (f);
        EXPECT_EQ (f.notes(), c.notesAfter);
        EXPECT_EQ (f.box.getHistorySize() - historyBefore, c.historyEntries);
        EXPECT_EQ (ZnAlertSound::count() - alertsBefore, c.alerts);
    }
}

// Copying with an empty selection replaces the clipboard instead of keeping the old content, and
// the edit menu must reflect that.
TEST (RiffMapCommands, CopyOfNothingEmptiesTheClipboardAndDisablesPaste)
{
    CommandFixture f;
    f.add (0, 1, 0, 3);
    f.start();
    f.selectAt ({ { 0, 0 } });
    f.key ('c', ctrl);
    EXPECT_EQ (f.map().getClipboard().size(), 1u);
    f.map().forgetNotes();
    f.key ('c', ctrl);
    EXPECT_TRUE (f.map().getClipboard().empty());
    // Starts as true so that the test also fails if the menu has no paste item at all.
    bool pasteEnabled = true;
    for (juce::PopupMenu::MenuItemIterator it (f.map().getEditMenu()); it.next();)
        if (it.getItem().itemID == ZnRiffMapV2::pasteOp)
            pasteEnabled = it.getItem().isEnabled;
    EXPECT_FALSE (pasteEnabled);
}

// A value set on a selection acts as a change: its difference from the first selected note is
// applied to the others, and the result is then limited for each note.
TEST (RiffMapCommands, AttributesFollowTheirRules)
{
    CommandFixture f;
    auto& strum = f.add (0, 1, 5, -1, 50);
    strum.chordPosition = 3;
    auto& under = f.add (0, 1, 1, 3, 40);
    auto& later = f.add (4, 4, 1, 21, 120);
    auto& fx = f.add (6, 6, 4, -1, 90);
    f.start();
    f.map().selectAll (0);
    auto& map = f.map();
    // The first selected note (begin, then lane) is the string note under the strum.
    map.setAttribute (ZnRiffNote::velocityAttr, 60, false);     // +20 for every note
    EXPECT_EQ (strum.velocity, 70);
    EXPECT_EQ (under.velocity, 70);   // copied from the strum it starts with
    EXPECT_EQ (later.velocity, 127);  // limited
    EXPECT_EQ (fx.velocity, 110);
    // The first note is at fret 3, so 10 means +7. The later note would go from 21 to 28 and stops
    // at 22, the highest fret.
    map.setAttribute (ZnRiffNote::fretAttr, 10, false);
    EXPECT_EQ (later.fret, 22);
    // The upper limit depends on the lane: the FX note accepts 9, while a string note stops at 4.
    map.setAttribute (ZnRiffNote::articulationAttr, 9, false);
    EXPECT_EQ (fx.articulation, 9);
    EXPECT_EQ (later.articulation, 4);
    // A new chord root also resets the chord position, which was set to 3 above.
    map.setAttribute (ZnRiffNote::chordRootAttr, 2, false);
    EXPECT_EQ (strum.chordRoot, 2);
    EXPECT_EQ (strum.chordPosition, 0);
    // However large the decrease, a duration does not fall below 1.
    map.setAttribute (ZnRiffNote::durationAttr, -50, false);
    EXPECT_EQ (under.duration, 1);
    map.setAttribute (ZnRiffNote::bendTypeAttr, 2, false);
    EXPECT_EQ (under.bendPointCount, 4);
}

// Pressing and releasing a note must queue these events in this order, and neither may call the
// engine directly.
TEST (RiffMapCommands, AuditionsQueueExactlyTheirEvents)
{
    struct Case
    {
        const char* name;
        int lane, articulation;
        // "midi 90" and "midi 80" are MIDI note-on and note-off. In the "ctrl 0" events v, s and f
        // carry the note's velocity, lane and fret. String notes send on and off at once and end
        // with "ctrl 5" on release, while the FX note is held until its note-off.
        Events onPress, onRelease;
    };
    const Case cases[] {
        { "sustain string note", 1, 0, { "midi 90 24 80", "midi 80 24 80", "ctrl 0 v100 s1 f3" }, { "ctrl 5 v-1 s-1 f-1" } },
        { "slide in releases all itself", 2, 3,
          { "midi 90 27 80", "midi 80 27 80", "ctrl 4 v-1 s-1 f-1", "ctrl 0 v100 s2 f3" }, { "ctrl 5 v-1 s-1 f-1" } },
        { "slap", 0, 4, { "midi 90 31 80", "midi 80 31 80", "ctrl 0 v100 s0 f3" }, { "ctrl 5 v-1 s-1 f-1" } },
        { "FX note", 4, 2, { "midi 80 82 100", "midi 90 82 100" }, { "midi 80 82 100" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CommandFixture f;
        f.add (2, 3, c.lane, 3).articulation = c.articulation;
        f.start();
        // Taken after start(), so calls made during setup do not count.
        const auto engineCalls = f.engine.calls.size();
        f.press (RiffMapFixture::cell (2, c.lane));
        EXPECT_EQ (f.audition.events, c.onPress);
        // Cleared between press and release so that each list is compared on its own.
        f.audition.events.clear();
        f.release (RiffMapFixture::cell (2, c.lane));
        EXPECT_EQ (f.audition.events, c.onRelease);
        EXPECT_EQ (f.engine.calls.size(), engineCalls) << "the engine was called from the message thread";
    }

    // With feedback off, a full click on a note queues nothing.
    CommandFixture off;
    off.feedback = false;
    off.add (2, 3, 1, 3);
    off.start();
    off.click (RiffMapFixture::cell (2, 1));
    EXPECT_TRUE (off.audition.events.empty());
}

// A MIDI file dropped on the lanes goes to the owner's import with the
// measure under the pointer (544 pixels a 4/4 measure); a drop above the
// lanes, past the riff's end, of another kind of file, on a disabled map or
// while the riff plays goes nowhere.
TEST (RiffMapCommands, MidiDropTellsTheOwnerTheMeasureUnderThePointer)
{
    const auto mid = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvell-drop.mid");
    // x and y are pixels on the map. A measure of -1 means that the owner must not be called.
    struct Case { const char* what; juce::String file; int x, y; bool disabled, playing; int measure; };
    // A step is 34 pixels wide, so 32 steps end at x 1087: that pixel still belongs to measure 1,
    // while 1093 lies outside the riff.
    const Case cases[] {
        { "first measure", mid.getFullPathName(), 40, 80, false, false, 0 },
        { "second measure, FX lane", mid.getFullPathName(), 544 + 10, 120, false, false, 1 },
        { "last pixel of the riff", mid.getFullPathName(), 34 * 32 - 1, 60, false, false, 1 },
        { "above the lanes", mid.getFullPathName(), 40, 20, false, false, -1 },
        { "past the riff's end", mid.getFullPathName(), 34 * 32 + 5, 80, false, false, -1 },
        { "not a MIDI file", "/x/a.wav", 40, 80, false, false, -1 },
        { "disabled map", mid.getFullPathName(), 40, 80, true, false, -1 },
        { "playing", mid.getFullPathName(), 40, 80, false, true, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CommandFixture f;
        f.add (0, 1, 0, 3);
        f.start();
        // Every call is collected, so a drop reported twice fails as well.
        std::vector<std::pair<juce::String, int>> drops;
        f.map().onMidiDropped = [&] (const juce::File& file, int measure) { drops.push_back ({ file.getFullPathName(), measure }); };
        f.map().setEditEnabled (! c.disabled);
        // turnOn() receives the address of this variable, so it is declared outside the if and
        // lives until after turnOff().
        double increment = 0.0;
        if (c.playing)
            f.box.turnOn (1.0, 0.25, &increment, 0.0, false, false, false);
        f.map().filesDropped ({ c.file }, c.x, c.y);
        if (c.playing)
            f.box.turnOff();
        if (c.measure < 0)
            EXPECT_TRUE (drops.empty());
        else
        {
            ASSERT_EQ (drops.size(), 1u);
            EXPECT_EQ (drops[0].first, c.file);
            EXPECT_EQ (drops[0].second, c.measure);
        }
        EXPECT_EQ (f.notes(), "0:0-1f3") << "the map itself changes nothing";
        // The one entry is the one made by start().
        EXPECT_EQ (f.box.getHistorySize(), 1);
    }
    CommandFixture f;
    // The extension is matched without regard to case.
    EXPECT_TRUE (f.map().isInterestedInFileDrag ({ "/x/a.MIDI" }));
    EXPECT_FALSE (f.map().isInterestedInFileDrag ({ "/x/a.wav" }));
}

TEST (RiffMapCommands, ContextMenuPasteLandsAtTheRightClickedCellAndToolsComeFromIt)
{
    CommandFixture f;
    f.add (0, 1, 0, 3);
    f.start();
    f.selectAt ({ { 0, 0 } });
    f.key ('c', ctrl);

    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    // The answers are used in order, one for each menu opened: paste first, then 107, the menu's
    // id for the glue tool.
    dialogs.answers = { ZnRiffMapV2::pasteOp, 107 };
    // Declared after dialogs, so the override ends before the service it points to is destroyed.
    ZnDialogService::ScopedOverride use (dialogs);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    for (int i = 0; i < 2; ++i)
    {
        f.move (RiffMapFixture::cell (8, 0));
        f.downAt = RiffMapFixture::cell (8, 0);
        f.map().mouseDown (f.event (f.downAt, right));
        f.map().mouseUp (f.event (f.downAt, {}));
    }
    // Must hold before requests[0] is read, hence ASSERT.
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[0].kind, "menu");
    EXPECT_TRUE (dialogs.requests[0].menuItems.contains ("Select All Notes (Ctrl + A)"));
    // The copy begins at step 8, the cell that was right-clicked, whereas Ctrl+V pastes at the
    // play start.
    EXPECT_EQ (f.notes(), "0:0-1f3 8-9f3");
    EXPECT_EQ (f.map().getChosenTool(), ZnRiffMapV2::glueTool);
}
