/*
 * Carries out the map's commands: shortcuts and menu entries lead to editOperation(), which
 * changes the edited riff, the selection and the clipboard. Cut, copy and duplicate fill the
 * clipboard with note copies, and paste and duplicate both end in placeClipboard(), which fits
 * them between the existing notes. Whole-riff replacements drop the note pointers before the owner
 * reloads, and a completed edit is recorded through riffModified() once its notes are final.
 * setAttribute() leaves that recording to its caller. The remaining methods queue audition
 * messages and turn a dragged file's position into a measure.
 */
#include "editor/ZnRiffMapV2.h"

#include "editor/ZnAlertSound.h"
#include "editor/ZnRiffMapRules.h"
#include "foundation/ZnVocabulary.h"
#include "ui/ZnLookAndFeelV1.h"

using namespace ZnRiffMapRules;

namespace
{
/** The tool of a digit key 1..6, or -1. */
int toolOfKey (const juce::KeyPress& key)
{
    // The digits follow the numbers in the menu texts, not the enum: key 3 gives splitTool, which
    // is 6, and key 6 gives drawTool, which is 2. Copy Move and Length Drag have no digit.
    static constexpr int tools[] { ZnRiffMapV2::selectTool, ZnRiffMapV2::moveTool, ZnRiffMapV2::splitTool,
                                   ZnRiffMapV2::glueTool, ZnRiffMapV2::eraseTool, ZnRiffMapV2::drawTool };
    const int code = key.getKeyCode();
    for (int d = 1; d <= 6; ++d)
        if (code == '0' + d || code == juce::KeyPress::numberPad0 + d)
            return tools[d - 1];
    return -1;
}
} // namespace

// The lock is held throughout, since the commands below follow note pointers. Key presses set
// chosenTool directly and rely on the checkEditToolState() call at the end to bring the effective
// tool into line.
bool ZnRiffMapV2::keyPressed (const juce::KeyPress& key)
{
    const auto riffGuard = lockRiff();
    const auto mods = key.getModifiers();
    const bool isDelete = key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey;
    if (mods.isCtrlDown() || mods.isCommandDown())
    {
        // The key code is compared, not the typed character, and upper-casing it makes the letter
        // tests independent of case.
        const auto c = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
        if (c == 'C')
            editOperation (copyOp);
        else if (c == 'D')
            editOperation (duplicateOp);
        else if (c == 'V')
            pasteAt (riffbox.playStartStep.load());
        else if (c == 'X')
            editOperation (cutOp);
        else if (c == 'Z')
        {
            // With editing off nothing is undone, but listeners are still told.
            if (enabled)
                editOperation (mods.isShiftDown() ? redoOp : undoOp);
            sendChangeMessage();
        }
        else if (isDelete)
            editOperation (clearAllOp);
        else if (c == 'A')
        {
            if (enabled)
            {
                selectAll (0);
                repaint();
            }
            sendChangeMessage();
        }
        else if (const int tool = toolOfKey (key); tool >= 0)
            chosenTool = tool;
    }
    else if (isDelete)
    {
        // The empty case is stopped here because deleteSelectedNotes() would record a history
        // entry even with nothing to remove.
        if (! selection.empty() && enabled)
        {
            deleteSelectedNotes (false);
            repaint();
        }
    }
    else if (const int tool = toolOfKey (key); tool >= 0)
        chosenTool = tool;
    // Runs after either branch, because the modifiers as well as a digit can change the effective
    // tool.
    checkEditToolState();
    return false;
}

// Both menus are snapshots of the selection, clipboard, hover lane and tool, so this must run
// again after those change for the enabled and ticked items to be right. The edit menu is the
// first part of the context menu.
void ZnRiffMapV2::updatePopupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    const bool any = ! selection.empty();
    auto add = [&] (int id, const juce::String& text, bool on, int icon) {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.isEnabled = on;
        item.image = std::make_unique<juce::DrawableImage> (menuIcons[(size_t) icon]);
        menu.addItem (std::move (item));
    };
    add (undoOp, "Undo " + cmdName + "Z)", true, 0);
    add (redoOp, "Redo " + cmdName + "Shift + Z)", true, 1);
    menu.addSeparator();
    add (cutOp, "Cut " + cmdName + "X)", any, 2);
    add (copyOp, "Copy " + cmdName + "C)", any, 3);
    add (duplicateOp, "Duplicate " + cmdName + "D)", any, 4);
    add (pasteOp, "Paste " + cmdName + "V)", ! clipboard.empty(), 5);
    add (deleteOp, "Delete (" + deleteName, any, 6);
    add (clearAllOp, "Clear All " + cmdName + deleteName, true, 7);
    menu.addSeparator();
    const juce::String laneWord = hoverLane >= 0 && hoverLane < numStrings ? "Notes " : hoverLane == 4 ? "FX " : " ";
    add (selectAllOp, "Select All " + laneWord + cmdName + "A)", true, 8);
    // Copied at this point, so the edit menu ends with Select All and the tool entries below go to
    // the context menu alone.
    editMenu = menu;
    menu.addSeparator();
    static constexpr int menuTools[] { selectTool, moveTool, drawTool, eraseTool, splitTool, glueTool };
    for (size_t i = 0; i < std::size (menuTools); ++i)
    {
        const int t = menuTools[i];
        juce::PopupMenu::Item item (editToolItems_[t]);
        // Tool ids start at 100 to stay clear of the EditOperation ids 1..12. For Split, i is 4,
        // so the id is 106 and the icon is 13.
        item.itemID = 100 + t;
        item.isTicked = effectiveTool == t;
        item.image = std::make_unique<juce::DrawableImage> (menuIcons[9 + i]);
        menu.addItem (std::move (item));
    }
    contextMenu = std::move (menu);
}

void ZnRiffMapV2::editOperation (int op)
{
    if (! enabled)
        return;
    auto* riff = riffbox.getEditedRiff();
    if (riff == nullptr)
        return;
    switch (op)
    {
        case undoOp:
        case redoOp:
        {
            const int index = riffbox.getHistoryIndex();
            // The index points at the current history entry: undo needs one before it, redo one
            // after it. With three entries, index 2 refuses redo and index 0 refuses undo.
            if (op == undoOp ? index <= 0 : index >= riffbox.getHistorySize() - 1)
            {
                ZnAlertSound::play();
                break;
            }
            // The pointers go before the history step, as it replaces the notes they point to; the
            // owner reloads only when the new riff is in place.
            forgetNotes();
            if (op == undoOp)
                riffbox.undo();
            else
                riffbox.redo();
            riffReplaced();
            break;
        }
        case cutOp:
        case copyOp:
        case duplicateOp:
            // A selected strum takes its string notes along, so a chord is copied or cut as a
            // whole.
            enlargeSelectedNotesWithChordNotes();
            // The clipboard takes copies before Cut deletes the originals. An empty selection
            // leaves an empty clipboard.
            clipboard.clear();
            for (auto* note : selection)
                clipboard.push_back (*note);
            if (op == cutOp)
                deleteSelectedNotes (false);
            if (op == duplicateOp && ! clipboard.empty())
            {
                int lastEnd = clipboard.front().end;
                for (const auto& c : clipboard)
                    lastEnd = juce::jmax (lastEnd, c.end);
                int m = clipboard.front().begin;
                for (const auto& c : clipboard)
                    m = juce::jmin (m, c.begin);
                // The earliest copy lands right behind the latest end. Notes 4..5 and 6..9 give
                // lastEnd 9 and m 4, so the offset is 6 and the copies become 10..11 and 12..15.
                placeClipboard (lastEnd + 1 - m);
            }
            updatePopupMenu();
            break;
        case pasteOp:
            pasteAt (riffbox.playStartStep.load());
            // Returns instead of breaking because pasteAt() does its own repaint.
            return;
        case deleteOp:
            deleteSelectedNotes (false);
            break;
        case clearAllOp:
            if (riff->clear())
            {
                clearSelection();
                sendChangeMessage();
            }
            forgetNotes();
            riffbox.riffModified();
            break;
        case newRiffOp:
            riff->clear();
            riff->measures = 1;
            riff->name = "Untitled Riff";
            // The old pointers are dropped before the riffbox and the owner react to the emptied
            // riff.
            forgetNotes();
            riffbox.riffInital (true);
            riffReplaced();
            break;
        case selectAllOp:
            selectAll (0);
            break;
        // Stretches each selected note up to the next note in its lane. Without a later note it
        // stops at the end of the measure, provided that lies less than a measure from its begin.
        // With 16 steps a measure, a note 2..3 followed by one at 10 becomes 2..9; with nothing
        // behind it, it becomes 2..15.
        case legatoOp:
        {
            const int n = totalSteps();
            const int s = juce::jmax (1, riffbox.getStepsPerMeasure());
            for (auto* note : selection)
            {
                auto* list = listOf (note->string);
                for (int i = note->end + 1; list != nullptr && i < n; ++i)
                {
                    // The note itself is excepted, because its end may already have grown during
                    // this scan.
                    if (coveredInList (*list, i, note))
                    {
                        note->end = i - 1;
                        break;
                    }
                    // A provisional end: the scan goes on, and a later note in the lane still
                    // overrides it. With the next note at 20, the note 2..3 first gets end 15 and
                    // then 19.
                    if (i - note->begin < s && (i + 1) % s == 0)
                        note->end = i;
                }
            }
            riffbox.riffModified();
            break;
        }
        // Shortens selected string notes so that they stop before the next string note starts, on
        // whichever string. A note 4..11 with another starting at 8 becomes 4..7.
        case restrictOp:
            for (auto* note : selection)
            {
                if (note->kind != ZnRiffNote::stringNote || note->end == note->begin)
                    continue;
                // The scan starts one step after the begin, so notes of the same chord, which
                // start together, do not cut each other.
                for (int j = note->begin + 1; j <= note->end; ++j)
                {
                    bool starts = false;
                    for (int k = 0; k < numStrings && ! starts; ++k)
                        for (const auto& other : riff->stringNotes[k])
                            starts = starts || other.begin == j;
                    if (starts)
                    {
                        note->end = j - 1;
                        break;
                    }
                }
            }
            riffbox.riffModified();
            break;
        default:
            break;
    }
    repaint();
}

// The earliest clipboard note lands on the given step and the others keep their distance: begins 6
// and 9 pasted at 20 give offset 14 and land on 20 and 23.
void ZnRiffMapV2::pasteAt (int step)
{
    if (! enabled || clipboard.empty())
        return;
    int m = clipboard.front().begin;
    for (const auto& c : clipboard)
        m = juce::jmin (m, c.begin);
    placeClipboard (step - m);
    repaint();
}

// Puts copies of the clipboard notes into the riff, moved by offset steps, and selects them. The
// clipboard must not be empty, as front() is read; both callers test this. The begins are checked
// before the first note is changed, so a paste that does not fit leaves the riff as it was, while
// ends are merely shortened to fit.
void ZnRiffMapV2::placeClipboard (int offset)
{
    // This resets the play start, which is why the target step arrives already worked into the
    // offset.
    clearSelection();
    sendChangeMessage();
    const int n = totalSteps();
    const auto* first = &clipboard.front();
    for (const auto& c : clipboard)
        if (c.begin < first->begin)
            first = &c;
    // With offset 0 the notes would land on their own places. If the first one's cell is still
    // occupied nothing is placed; after a Cut the cell is empty and the paste goes ahead.
    if (offset == 0 && noteAt (first->begin, first->string) != nullptr)
        return;
    for (const auto& c : clipboard)
        if (c.begin + offset < 0 || c.begin + offset >= n)
        {
            ZnAlertSound::play();
            return;
        }
    for (const auto& c : clipboard)
    {
        const int b = c.begin + offset;
        const int length = c.end - c.begin + 1;
        ZnRiffNote* placed = nullptr;
        if (auto* covering = noteAt (b, c.string))
        {
            // Saved before the covering note is shortened, because it limits the pasted note.
            // Pasting three steps at 8 into a note 4..11 leaves 4..7 and adds 8..10; a six-step
            // note would end at 11.
            const int oldEnd = covering->end;
            if (covering->begin < b)
            {
                covering->end = b - 1;
                placed = riffbox.addNote (b, c.string, c.fret, c.velocity);
            }
            else
                placed = covering;
            // A note that the riffbox did not add is skipped and the rest are still placed.
            if (placed == nullptr)
                continue;
            *placed = c;
            // The assignment above copied the clipboard note's old position too, so begin and end
            // must be set after it.
            placed->begin = b;
            placed->end = juce::jmin (b + length - 1, oldEnd);
        }
        else
        {
            placed = riffbox.addNote (b, c.string, c.fret, c.velocity);
            if (placed == nullptr)
                continue;
            *placed = c;
            // Starts at one step and grows until the full length, the last step of the riff or the
            // next note is reached. A four-step note placed at 10 with another at 12 becomes
            // 10..11.
            placed->begin = placed->end = b;
            auto& list = *listOf (c.string);
            while (placed->end - b + 1 < length && placed->end + 1 < n && ! coveredInList (list, placed->end + 1, placed))
                ++placed->end;
        }
        select (placed);
    }
    // Recorded once after the loop, so a single undo takes back the whole paste.
    riffbox.riffModified();
    updatePopupMenu();
}

// Works on a copy of the selection, so the member is already empty while the notes disappear. With
// withoutRecording set, the history entry is left to the caller, which can make the deletion part
// of a larger edit.
void ZnRiffMapV2::deleteSelectedNotes (bool withoutRecording)
{
    const auto doomed = selection;
    selection.clear();
    for (auto* note : doomed)
    {
        // The other members that may hold this note are cleared before removal, as they would
        // point to a note that no longer exists.
        if (hoverNote == note)
            hoverNote = nullptr;
        if (pressedNote == note)
            pressedNote = nullptr;
        if (pendingDeselect == note)
            pendingDeselect = nullptr;
        bandBase.erase (std::remove (bandBase.begin(), bandBase.end(), note), bandBase.end());
        // removeNote takes the first note covering a step: find this one's place.
        riffbox.removeNote (note->begin, note->string, false);
    }
    clearSelection();
    notesRemoved (false);
    changed();
    if (! withoutRecording)
        riffbox.riffModified();
}

// Fills the vector directly and sorts once, where select() would search and sort again for each
// note. Repainting and notifying are up to the caller.
void ZnRiffMapV2::selectAll (int)
{
    auto* riff = riffbox.getEditedRiff();
    if (riff == nullptr)
        return;
    selection.clear();
    for (int lane = 0; lane <= 5; ++lane)
        for (auto& note : *riff->listForLane (lane))
            selection.push_back (&note);
    sortSelection();
}

void ZnRiffMapV2::enlargeSelectedNotesWithChordNotes()
{
    // Iterates over a copy because select() grows and reorders the selection, which would
    // invalidate the loop's iterators. A string note that merely sounds on through the strum's
    // step is left out; it must begin there.
    const auto current = selection;
    for (auto* note : current)
        if (note->kind == ZnRiffNote::strumNote)
            for (int k = 0; k < numStrings; ++k)
                if (auto* s = noteAt (note->begin, k); s != nullptr && s->begin == note->begin)
                    select (s);
}

void ZnRiffMapV2::setAttribute (ZnRiffNote::AttributeEnum attribute, int value, bool absolute)
{
    if (! enabled || selection.empty())
        return;
    // The first selected note is the reference for relative changes, so the others keep their
    // distance to it. With velocities 80 and 100, a value of 90 gives a delta of 10 and the result
    // 90 and 110; with absolute set, both become 90. The delta is computed before the loop because
    // the reference is itself one of the notes changed.
    const auto& ref = *firstSelected();
    int delta = 0;
    switch (attribute)
    {
        case ZnRiffNote::fretAttr: delta = value - ref.fret; break;
        case ZnRiffNote::velocityAttr: delta = value - ref.velocity; break;
        case ZnRiffNote::offVelocityAttr: delta = value - ref.offVelocity; break;
        case ZnRiffNote::expressionPosAttr: delta = value - ref.expressionPos; break;
        case ZnRiffNote::vibratoRangeAttr: delta = value - ref.vibratoRange; break;
        case ZnRiffNote::durationAttr: delta = value - ref.duration; break;
        case ZnRiffNote::strumTimeAttr: delta = value - ref.strumTime; break;
        case ZnRiffNote::chordRootAttr: delta = value - ref.chordRoot; break;
        default: break;
    }
    bool repaintNeeded = false;
    for (auto* note : selection)
    {
        auto& n = *note;
        switch (attribute)
        {
            case ZnRiffNote::fretAttr:
                if (n.kind == ZnRiffNote::stringNote)
                {
                    // Clamped note by note, so the distances between frets shrink once a note
                    // reaches either limit. The result is also remembered as the lane's last fret.
                    n.fret = juce::jlimit (0, ZnRiffbox::highestFret, n.fret + delta);
                    if (n.string >= 0 && n.string < numStrings)
                        lastFret[(size_t) n.string] = n.fret;
                }
                break;
            case ZnRiffNote::velocityAttr: n.velocity = absolute ? juce::jlimit (0, 127, value) : juce::jlimit (0, 127, n.velocity + delta); break;
            case ZnRiffNote::offVelocityAttr: n.offVelocity = juce::jlimit (0, 127, n.offVelocity + delta); break;
            case ZnRiffNote::articulationAttr:
                // An FX sound reaches only FX notes' range; string and strum
                // notes keep an articulation row 0..4.
                n.articulation = n.kind == ZnRiffNote::fxNote ? juce::jlimit (0, ZnRiffNote::maxFxSound, value)
                                                              : juce::jlimit (0, 4, value);
                break;
            case ZnRiffNote::legatoAttr: n.legato = value; sendChangeMessage(); break;
            case ZnRiffNote::expressionPosAttr: n.expressionPos = juce::jlimit (1, 99, value); break;
            case ZnRiffNote::vibratoRangeAttr:
            {
                const int before = n.vibratoRange;
                n.vibratoRange = juce::jlimit (0, 100, n.vibratoRange + delta);
                // A repaint is needed when the range leaves or reaches 0; a change between two
                // non-zero ranges does not ask for one.
                repaintNeeded = repaintNeeded || before == 0 || n.vibratoRange == 0;
                break;
            }
            case ZnRiffNote::vibratoTypeAttr: n.vibratoType = value; break;
            case ZnRiffNote::bendTypeAttr: n.setBendType (value); break;
            case ZnRiffNote::durationAttr: n.duration = juce::jlimit (1, 100, n.duration + delta); break;
            case ZnRiffNote::strumDirectionAttr: n.downStrum = value == 0; break;
            case ZnRiffNote::strumTimeAttr: n.strumTime = juce::jlimit (1, 1000, n.strumTime + delta); break;
            case ZnRiffNote::chordRootAttr:
                n.chordRoot = juce::jlimit (0, 11, n.chordRoot + delta);
                // Position 3 does not survive a change of root or type: it falls back to 0, while
                // other positions are kept.
                if (n.chordPosition == 3)
                    n.chordPosition = 0;
                break;
            case ZnRiffNote::chordTypeAttr:
                n.chordType = value;
                if (n.chordPosition == 3)
                    n.chordPosition = 0;
                break;
            case ZnRiffNote::chordPositionAttr: n.chordPosition = value; break;
        }
        // A strum hands these values down to the string notes that begin on its step, selected or
        // not. All three are copied whichever one changed, so the strings end up matching the
        // strum.
        if (n.kind == ZnRiffNote::strumNote
            && (attribute == ZnRiffNote::velocityAttr || attribute == ZnRiffNote::articulationAttr
                || attribute == ZnRiffNote::legatoAttr))
            for (int k = 0; k < numStrings; ++k)
                if (auto* s = noteAt (n.begin, k); s != nullptr && s->begin == n.begin)
                {
                    s->velocity = n.velocity;
                    s->articulation = juce::jlimit (0, 4, n.articulation);
                    s->legato = n.legato;
                }
    }
    if (repaintNeeded)
        repaint();
}

// Messages are queued in playing order: first the key switch, then a release if needed, then the
// note, so that the articulation is set before the note starts. Nothing is queued when the
// audition is missing or the feedback switch is absent or off.
void ZnRiffMapV2::noteFeedBack (ZnRiffNote* note)
{
    if (note == nullptr || env.audition == nullptr || ! env.feedbackOn || ! env.feedbackOn())
        return;
    auto& out = *env.audition;
    if (note->kind == ZnRiffNote::fxNote)
    {
        const int k = riffbox.getFxNote (juce::jlimit (0, ZnRiffNote::maxFxSound, note->articulation));
        // The off comes first so that an FX note still held from an earlier audition starts
        // afresh.
        out.queueMidiEvent (ZnRiffAudition::midiEvent (0x80, k, note->velocity));
        out.queueMidiEvent (ZnRiffAudition::midiEvent (0x90, k, note->velocity));
        return;
    }
    // The key switch comes from the table alone (keep = true): the Slide In
    // release is queued here rather than sent to the engine.
    const int articulation = juce::jlimit (0, 4, note->articulation);
    const int k = riffbox.getArticulationKeyswitch (articulation, true, true);
    // A negative result means there is no key switch to send.
    if (k >= 0)
    {
        out.queueMidiEvent (ZnRiffAudition::midiEvent (0x90, k, ZnRiffbox::keySwitchVelocity));
        out.queueMidiEvent (ZnRiffAudition::midiEvent (0x80, k, ZnRiffbox::keySwitchVelocity));
    }
    if (note->kind == ZnRiffNote::strumNote)
    {
        // The callback gets the first selected note, which need not be the one passed in.
        if (env.strumCallback)
            env.strumCallback (firstSelected());
        return;
    }
    if (articulation == 3)
    {
        ZnCtrlMsg release;
        release.type = ZnCtrlMsg::releaseAll;
        out.queueCtrlMsg (release);
    }
    ZnCtrlMsg on;
    on.type = ZnCtrlMsg::noteOn;
    on.ext.velocity = note->velocity;
    on.ext.string = note->string;
    on.ext.fret = note->fret;
    out.queueCtrlMsg (on);
}

// The feedback switch is not consulted, so a note started before it was turned off can still be
// released. Null asks for a fast release of everything instead of a single note.
void ZnRiffMapV2::noteFeedBackOff (const ZnRiffNote* note)
{
    if (env.audition == nullptr)
        return;
    ZnCtrlMsg off;
    if (note != nullptr)
    {
        off.type = ZnCtrlMsg::noteOff;
        off.ext.velocity = note->offVelocity;
        off.ext.string = note->string;
        off.ext.fret = note->fret;
    }
    else
        off.type = ZnCtrlMsg::fastReleaseAll;
    env.audition->queueCtrlMsg (off);
}

bool ZnRiffMapV2::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file counts, and ".mid" may stand anywhere in its path, so ".midi" matches as
    // well.
    return ! riffbox.isPlaying() && ! files.isEmpty() && files[0].containsIgnoreCase (".mid");
}

void ZnRiffMapV2::fileDragMove (const juce::StringArray&, int x, int y)
{
    const int n = totalSteps();
    const int s = juce::jmax (1, riffbox.getStepsPerMeasure());
    // With 16 steps a measure, a measure is 34 * 16 = 544 pixels wide, so x = 1200 gives measure
    // 2. Positions outside the riff give -1, which later refuses the drop.
    const int measure = x < 0 || x >= stepWidth * n ? -1 : x / (stepWidth * s);
    const int lane = y < 43 ? -1 : 0;
    // Drag moves arrive in quick succession, so the map repaints only when the marked target
    // changes.
    if (measure != dropMeasure || lane != dropLane)
    {
        dropMeasure = measure;
        dropLane = lane;
        repaint();
    }
}

void ZnRiffMapV2::fileDragExit (const juce::StringArray&)
{
    dropMeasure = dropLane = -1;
    repaint();
}

void ZnRiffMapV2::filesDropped (const juce::StringArray& files, int x, int y)
{
    const auto riffGuard = lockRiff();
    // The target is worked out again from the release point, which may differ from the last drag
    // position.
    fileDragMove (files, x, y);
    // Kept in a local because the member is reset, to remove the drop mark, before the owner is
    // called.
    const int measure = dropMeasure;
    const bool wanted = ! riffbox.isPlaying() && enabled && dropMeasure >= 0 && dropLane >= 0
                        && files[0].containsIgnoreCase (".mid");
    dropMeasure = dropLane = -1;
    repaint();
    // The owner imports it as the File menu's import does: it asks over
    // unsaved edits, refuses an unreadable file with a message and leaves
    // the result unsaved.
    if (wanted && onMidiDropped)
        onMidiDropped (juce::File (files[0]), measure);
}
