/*
 * Turns mouse and modifier input on the riff map into edits: a press picks or creates notes, a
 * drag moves, resizes, revalues or band-selects, and a release ends the gesture. The hover cell,
 * the hovered note and the held keys turn chosenTool into effectiveTool, and the press and drag
 * code branches on effectiveTool. mouseDown leaves pressPosition, pressedNote and pressedCopy for
 * the drag steps, which measure against them. Notes are held by raw pointer, so the handlers work
 * under lockRiff, and whoever erases a note must also drop the pointers to it. The modified flag
 * is set during the gesture and becomes one riffModified call on release.
 */
#include "editor/ZnRiffMapV2.h"

#include "editor/ZnRiffMapRules.h"
#include "foundation/ZnDialogService.h"
#include "riffbox/XRDRiffbox.h"

using namespace ZnRiffMapRules;

// Linux has one key for the design's Cmd and Ctrl: both read Ctrl here.

void ZnRiffMapV2::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // Handlers such as mouseDown and mouseMove already hold this guard when they get here, so
    // lockRiff has to tolerate being entered again by its holder.
    const auto riffGuard = lockRiff();
    altDown = mods.isAltDown();
    shiftDown = mods.isShiftDown();
    ctrlDown = mods.isCtrlDown() || mods.isCommandDown();
    checkEditToolState();
}

// Only the Select and Draw tools change with context; the others stay as chosen. With Select, Alt
// gives copy-move over a note and draw over an empty cell, Alt with cmd() gives split, and Alt
// with Shift stays Select. Shift alone gives move. With no keys, or with cmd(), the edges of a
// note give length drag and its body gives Select.
void ZnRiffMapV2::checkEditToolState()
{
    int tool = chosenTool;
    if (chosenTool == selectTool)
    {
        if (altDown)
            tool = cmd() ? splitTool : shiftDown ? selectTool : hoverNote != nullptr ? copyMoveTool : drawTool;
        else if (! shiftDown || cmd())
            tool = (hoverNote == nullptr || hoverInBody) ? selectTool : lengthDragTool;
        else
            tool = moveTool;
    }
    else if (chosenTool == drawTool && hoverNote != nullptr)
        tool = lengthDragTool;

    // Cursor, menu and listeners are refreshed only on a real change, because this runs on each
    // mouse move.
    if (tool != effectiveTool)
    {
        effectiveTool = tool;
        juce::Desktop::getInstance().getMainMouseSource().revealCursor();
        updatePopupMenu();
        sendChangeMessage();
    }
}

juce::MouseCursor ZnRiffMapV2::getMouseCursor()
{
    // The clamp keeps the index within 0 to 7, so toolCursors needs eight entries.
    return toolCursors[(size_t) juce::jlimit (0, 7, effectiveTool)];
}

void ZnRiffMapV2::mouseEnter (const juce::MouseEvent& e)
{
    modifierKeysChanged (e.mods);
}

void ZnRiffMapV2::mouseMove (const juce::MouseEvent& e)
{
    const auto riffGuard = lockRiff();
    if (! enabled)
        return;
    const int n = totalSteps();
    const int x = e.getPosition().x, y = e.getPosition().y;
    // While a note is pressed the hover cell stays frozen: moveStep compares the pointer with it
    // to see whether a new cell was reached, and sets it itself after each step.
    if (pressedNote == nullptr)
    {
        if (x >= 0 && x < stepWidth * n && y >= 43 && y < laneHeight + 129)
        {
            const auto cell = cellAt (x, y);
            hoverStep = cell.x;
            hoverLane = cell.y;
        }
        else
            hoverStep = hoverLane = -1;
        repaint();
    }
    hoverNote = hoverStep >= 0 && hoverLane >= 0 ? noteAt (hoverStep, hoverLane) : nullptr;
    // The body leaves out a strip at both ends, where the length tool takes over. If a step were
    // 33 pixels wide, a note on steps 2 to 3 would start at 66 and have its body from 78 to 120.
    // Without a hovered note the flag keeps its old value, so hoverNote has to be tested first.
    if (hoverNote != nullptr)
        hoverInBody = stepWidth * hoverNote->begin + 11 < x && x < stepWidth * hoverNote->end + 22;
    checkEditToolState();
}

void ZnRiffMapV2::mouseExit (const juce::MouseEvent& e)
{
    const auto riffGuard = lockRiff();
    // The gesture is closed before the hover state is cleared, because mouseUp ends with
    // mouseMove, which sets the hover cell again.
    if (pressActive)
        mouseUp (e);
    hoverStep = hoverLane = -1;
    hoverNote = nullptr;
    // A note hovered with the Draw tool made it the length tool: away from
    // the map the chosen tool is in effect again (and its button lit).
    checkEditToolState();
    repaint();
}

// Needs a valid hover cell: a hoverLane of -1 would pass the test below and index lastFret out of
// range. A string lane reuses the fret last pressed on it, other lanes pass -1. The result can be
// null, which callers check.
ZnRiffNote* ZnRiffMapV2::addNoteAtHover (bool downStrum)
{
    const int fret = hoverLane < numStrings ? lastFret[(size_t) hoverLane] : -1;
    auto* note = riffbox.addNote (hoverStep, hoverLane, fret, riffbox.insertVelocity.load());
    if (note != nullptr && note->kind == ZnRiffNote::strumNote)
        note->downStrum = downStrum;
    return note;
}

void ZnRiffMapV2::mouseDown (const juce::MouseEvent& e)
{
    const auto riffGuard = lockRiff();
    if (! enabled)
        return;
    modifierKeysChanged (e.mods);

    // A double click adds a note only with Select on an empty cell, and Ctrl makes a strum an
    // upstroke. It then sets up the same press state as a normal press, so that a drag and the
    // release treat the new note alike.
    if (e.getNumberOfClicks() == 2)
    {
        if (effectiveTool == selectTool && hoverStep >= 0 && hoverLane >= 0 && hoverNote == nullptr)
        {
            clearSelection();
            if (auto* note = addNoteAtHover (! ctrlDown))
            {
                select (note);
                pressedNote = note;
                pressedCopy = *note;
                pressActive = true;
                noteFeedBack (note);
                modified = true;
            }
            changed();
        }
        return;
    }

    // Hover cell, hovered note and effective tool are brought up to date for the press point
    // before the branches below read them.
    mouseMove (e);
    pressPosition = e.getMouseDownPosition();
    pressActive = true;

    if (e.mods.isPopupMenu())
    {
        // With the press inactive, the drag and release that belong to this click are ignored.
        pressActive = false;
        // An existing selection is kept, so the menu acts on it even when the click lands on
        // another note.
        if (hoverNote != nullptr && selection.empty())
            select (hoverNote);
        // The step is stored because the pointer, and hoverStep with it, can move on before a menu
        // item is picked.
        menuStep = hoverStep;
        updatePopupMenu();
        // The callback can run after this component has been deleted; the safe pointer then reads
        // null and the result is dropped.
        juce::Component::SafePointer<ZnRiffMapV2> self (this);
        ZnDialogService::get().showPopupMenu (*contextMenu,
                                              juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                              [self] (int result) {
                                        if (self == nullptr || result == 0)
                                            return;
                                        // Results from -99 to 99 are edit operations; beyond that
                                        // the last two digits are a tool, so 103 chooses tool 3.
                                        if (result > -100 && result < 100)
                                        {
                                            if (result == pasteOp)
                                                self->pasteAt (self->menuStep);
                                            else
                                                self->editOperation (result);
                                        }
                                        else
                                            self->setChosenTool (result % 100);
                                        self->changed();
                                    });
        changed();
        return;
    }

    if (hoverStep < 0 || hoverLane < 0)
    {
        // With cmd() the current selection becomes the base that bandStep toggles notes against;
        // otherwise the band starts from nothing.
        if (cmd())
            bandBase = selection;
        else
            clearSelection();
    }
    else if (effectiveTool == drawTool)
    {
        clearSelection();
        auto* note = hoverNote;
        if (note == nullptr)
        {
            note = addNoteAtHover (! ctrlDown);
            if (note != nullptr)
            {
                noteFeedBack (note);
                modified = true;
            }
        }
        // hoverNote is still null after a note was added, so the tool stays Draw for the whole
        // drag. Clearing the left edge flag makes that drag move the end of the note.
        hoverInBody = pressedOnLeftEdge = false;
        pressedNote = note;
        if (note != nullptr)
        {
            pressedCopy = *note;
            select (note);
        }
        lastX = e.x;
        lastY = e.y;
    }
    else if (hoverNote != nullptr)
    {
        auto* note = hoverNote;
        pressedOnLeftEdge = e.x <= stepWidth * note->begin + 11;
        if (cmd())
        {
            // Ctrl both toggles and fine-drags: a selected note leaves the
            // selection at the release of a click, not when a drag follows.
            if (! isSelected (note))
                select (note);
            else if (effectiveTool == selectTool && selection.size() > 1)
                pendingDeselect = note;
        }
        else if (! isSelected (note) || selection.size() == 1)
        {
            // Reached for an unselected note or a lone selected one. A press on one note of a
            // larger selection skips this, so a drag carries the whole group.
            selection.clear();
            select (note);
        }
        pressedNote = note;
        pressedCopy = *note;
        // The pressed fret becomes the default for the next note drawn on this string.
        if (note->kind == ZnRiffNote::stringNote && hoverLane < numStrings)
            lastFret[(size_t) hoverLane] = note->fret;
        lastX = e.x;
        lastY = e.y;

        // Erasing removes the whole selection, the pressed note included, so the pointers and the
        // copy that refer to it are dropped at once.
        if (effectiveTool == eraseTool)
        {
            deleteSelectedNotes (false);
            pressedNote = nullptr;
            pressedCopy.reset();
            hoverNote = nullptr;
        }
        else if (effectiveTool == splitTool)
            split (hoverStep);
        else if (effectiveTool == glueTool)
            glue();

        // The null test matters because erase, split and glue leave no pressed note.
        if (pressedNote != nullptr && (effectiveTool == selectTool || effectiveTool == moveTool)
            && env.feedbackOn && env.feedbackOn())
            noteFeedBack (pressedNote);
    }
    else if (! selection.empty())
    {
        if (cmd())
            bandBase = selection;
        else
            clearSelection();
    }
    changed();
}

// Cuts each selected note so that step at opens the right half: 4 to 9 split at 6 becomes 4 to 5
// and 6 to 9. A note that begins at that step is left alone. The loop runs over a copy because
// select and deselect change the selection.
void ZnRiffMapV2::split (int at)
{
    auto targets = selection;
    for (auto* note : targets)
    {
        if (! (note->begin < at && at <= note->end))
            continue;
        auto splitOne = [this, at] (ZnRiffNote* first) -> ZnRiffNote* {
            // Copied before the end is cut, so the second half inherits the original end along
            // with the other attributes; only its begin is corrected afterwards. The cut also
            // frees step at before addNote is called for it.
            const ZnRiffNote copy = *first;
            first->end = at - 1;
            auto* second = riffbox.addNote (at, copy.string, copy.fret, copy.velocity);
            if (second == nullptr)
                return nullptr;
            *second = copy;
            second->begin = at;
            return second;
        };
        const bool isStrum = note->kind == ZnRiffNote::strumNote;
        const int strumBegin = note->begin;
        auto* second = splitOne (note);
        deselect (note);
        select (second);
        // Splitting a strum also splits the string notes found at its first step, so that the
        // chord stays with both halves. A string note that is itself selected is not cut twice:
        // after the first cut its end lies before at, and the range test fails.
        if (isStrum)
            for (int k = 0; k < numStrings; ++k)
                if (auto* s = noteAt (strumBegin, k); s != nullptr && s->begin <= at && at <= s->end && s->begin < at)
                {
                    const bool wasSelected = isSelected (s);
                    auto* half = splitOne (s);
                    if (wasSelected)
                    {
                        deselect (s);
                        select (half);
                    }
                }
    }
    pressedNote = nullptr;
    modified = true;
}

// Works string by string. Several selected notes merge into the first one, up to the furthest end:
// 0 to 1 and 4 to 5 become 0 to 5. A single selected note takes in the next note of its string.
// Strum and effect notes are ignored, and the glued notes end up deselected.
void ZnRiffMapV2::glue()
{
    for (int lane = 0; lane < numStrings; ++lane)
    {
        std::vector<ZnRiffNote*> mine;
        for (auto* note : selection)
            if (note->string == lane && note->kind == ZnRiffNote::stringNote)
                mine.push_back (note);
        if (mine.empty())
            continue;
        for (auto* note : mine)
            deselect (note);
        auto& list = *listOf (lane);
        ZnRiffNote* kept = mine.front();
        int end = kept->end;
        if (mine.size() == 1)
        {
            // The next note of the string joins it.
            ZnRiffNote* next = nullptr;
            // Searches for the nearest later begin instead of relying on the order of the list.
            for (auto& other : list)
                if (other.begin > kept->end && (next == nullptr || other.begin < next->begin))
                    next = &other;
            if (next == nullptr)
                continue;
            end = next->end;
        }
        else
            for (auto* note : mine)
                end = juce::jmax (end, note->end);
        // Nothing may overlap the joined note: notes inside it go, a note
        // reaching past its end is cut back to begin after it.
        const int begin = kept->begin;
        for (auto it = list.begin(); it != list.end();)
        {
            if (&*it != kept && it->begin >= begin && it->begin <= end)
            {
                // With a joined note of 0 to 5, an unselected note of 4 to 8 is kept as 6 to 8,
                // while one of 3 to 5 is erased.
                if (it->end > end && std::find (mine.begin(), mine.end(), &*it) == mine.end())
                {
                    it->begin = end + 1;
                    ++it;
                    continue;
                }
                // Raw pointers to the note must go before the erase, or they would dangle.
                if (pressedNote == &*it)
                    pressedNote = nullptr;
                if (hoverNote == &*it)
                    hoverNote = nullptr;
                deselect (&*it);
                it = list.erase (it);
            }
            else
                ++it;
        }
        kept->end = end;
    }
    notesRemoved (false);
    pressedNote = nullptr;
    modified = true;
}

// Turns vertical travel into value steps, 20 pixels each or 4 when fine; upward raises. From lastY
// 100 to y 55 the coarse step is 45 / 20 = 2. Smaller travel gives 0 and leaves lastY alone, so
// slow movement adds up until it counts.
void ZnRiffMapV2::valueDrag (int y, bool fine)
{
    const int d = (lastY - y) / (fine ? 4 : 20);
    if (y == pressPosition.y)
        modified = false;
    if (d == 0 || selection.empty())
        return;
    auto* first = firstSelected();
    if (first->kind == ZnRiffNote::stringNote)
    {
        // The pressed note's feedback is stopped while it still has its old fret; the new value
        // sounds after it has been set.
        noteFeedBackOff (pressedNote);
        setAttribute (ZnRiffNote::fretAttr, first->fret + d, false);
    }
    else if (first->kind == ZnRiffNote::fxNote)
        setAttribute (ZnRiffNote::articulationAttr, first->articulation + d, false);
    else
        setAttribute (ZnRiffNote::chordRootAttr, first->chordRoot + d, false);
    noteFeedBack (first);
    lastY = y;
    sendChangeMessage();
}

void ZnRiffMapV2::mouseDrag (const juce::MouseEvent& e)
{
    const auto riffGuard = lockRiff();
    if (! enabled || ! pressActive || ! e.mouseWasDraggedSinceMouseDown())
        return;
    // A real drag means the press was no toggle, so the note stays selected.
    pendingDeselect = nullptr;
    if (pressedNote != nullptr)
    {
        modified = true;
        const bool inBody = pressPosition.x > stepWidth * pressedNote->begin + 11
                            && pressPosition.x < stepWidth * pressedNote->end + 22;
        if (effectiveTool == drawTool || (effectiveTool == selectTool && inBody))
        {
            // valueDrag moves lastY only when it changed a value, so comparing it shows whether
            // anything happened. Draw goes on in either case, because the same drag also sets the
            // length.
            const int before = lastY;
            valueDrag (e.y, ctrlDown);
            if (before == lastY && effectiveTool != drawTool)
                return;
        }
        if (effectiveTool == moveTool || effectiveTool == copyMoveTool)
            moveStep (e.x, e.y);
        else if (effectiveTool == drawTool || effectiveTool == lengthDragTool)
        {
            if (ctrlDown && pressedNote->kind == ZnRiffNote::stringNote && ! selection.empty())
            {
                // Two pixels make one duration unit, so 7 pixels to the right add 3.
                setAttribute (ZnRiffNote::durationAttr, (e.x - lastX) / 2 + firstSelected()->duration, false);
                lastX = e.x;
                sendChangeMessage();
            }
            else
                lengthStep (e.x);
        }
    }
    else if (effectiveTool != drawTool)
        bandStep (e.x, e.y);
    else
        return;

    // e.x counts from the left end of the whole map, so the scrolled distance is taken off to get
    // the position inside the viewport.
    if (viewport != nullptr)
        viewport->autoScroll (e.x - viewport->getViewPositionX(), -1, 40, 30);
    repaint();
}

// Places the dragged notes afresh for each new cell: the notes of the previous step are deleted
// and rebuilt from moveBuffer at an offset from pressedCopy. All checks come before the deletion,
// so a refused step leaves the notes where they were.
void ZnRiffMapV2::moveStep (int x, int y)
{
    const int n = totalSteps();
    if (x >= stepWidth * n || x < 0 || ! pressedCopy)
        return;
    const auto cell = cellAt (x, y);
    if (cell.x == hoverStep && cell.y == hoverLane)
        return;

    const bool copying = effectiveTool == copyMoveTool;
    // The first step takes the copies that the rest of the drag uses. When copying, the selection
    // is emptied here so that the deletion below spares the originals; in later steps it holds the
    // placed copies, which are replaced.
    if (moveBuffer.empty())
    {
        enlargeSelectedNotesWithChordNotes();
        for (auto* note : selection)
            moveBuffer.push_back (*note);
        if (copying)
            selection.clear();
    }

    const auto& copy = *pressedCopy;
    // The begin of the pressed note goes to the pointer's cell, and the others keep their
    // distance: pressed at 3 with the pointer on 7 moves each by 4.
    const int stepOffset = cell.x - copy.begin;
    int stringOffset = 0;
    if (copy.kind == ZnRiffNote::stringNote)
        stringOffset = (cell.y < numStrings ? cell.y : 0) - copy.string;
    if (cell.x == copy.begin && cell.y == copy.string)
        modified = false;

    // Captures stringOffset by reference, so calls made after the limiting loop below use the
    // limited value.
    auto targetLane = [&] (const ZnRiffNote& b) {
        return b.kind == ZnRiffNote::fxNote ? 4 : b.kind == ZnRiffNote::stringNote ? b.string + stringOffset : b.string;
    };
    auto isMoved = [&] (const ZnRiffNote& n2) {
        return std::any_of (moveBuffer.begin(), moveBuffer.end(), [&] (const ZnRiffNote& b) {
            return b.begin == n2.begin && b.end == n2.end && b.string == n2.string;
        });
    };
    // Limit the string offset so every string note stays on the strings.
    for (const auto& b : moveBuffer)
        if (b.kind == ZnRiffNote::stringNote)
        {
            // If numStrings were 4, a note on string 2 with offset 3 would land on 5, so the
            // offset is cut by 2 and the note stops on string 3.
            const int lane = b.string + stringOffset;
            if (lane < 0)
                stringOffset -= lane;
            else if (lane > numStrings - 1)
                stringOffset -= lane - (numStrings - 1);
        }
    // Only the first step of each note must be free; a tail that meets another note is shortened
    // during placing.
    for (const auto& b : moveBuffer)
    {
        const int begin = b.begin + stepOffset;
        if (begin < 0 || begin >= n)
            return;
        if (auto* list = listOf (targetLane (b)))
            for (auto& other : *list)
                if (other.begin <= begin && begin <= other.end && ! isSelected (&other) && (copying || ! isMoved (other)))
                    return;
    }

    const ZnRiffNote* remembered = pressedNote;
    const int oldPressedLane = pressedNote != nullptr ? pressedNote->string : -1;
    // Held by value because the deletion below destroys the note, while its feedback still has to
    // be stopped afterwards.
    const ZnRiffNote rememberedCopy = remembered != nullptr ? *remembered : ZnRiffNote();
    deleteSelectedNotes (true);
    pressedNote = nullptr;
    for (const auto& b : moveBuffer)
    {
        const int lane = targetLane (b);
        const int begin = b.begin + stepOffset;
        auto* placed = riffbox.addNote (begin, lane, b.fret, b.velocity);
        if (placed == nullptr)
            continue;
        *placed = b;
        placed->begin = placed->end = begin;
        auto& list = *listOf (lane);
        // The note grows from one step until it has its old length, meets another note or reaches
        // the end of the riff. Moved to 6 with a neighbour at 8, a note of 2 to 5 becomes 6 to 7.
        // moveBuffer keeps the full length, so it returns where there is room.
        while (placed->end - placed->begin < b.end - b.begin && placed->end + 1 < n
               && ! coveredInList (list, placed->end + 1, placed))
            ++placed->end;
        if (b.kind == ZnRiffNote::stringNote)
        {
            placed->string = lane;
            placed->fret = movedFret (b.fret, riffbox.getOpenStringNote (b.string), riffbox.getOpenStringNote (lane),
                                      stringOffset);
        }
        select (placed);
        // The rebuilt note is a new object, so the pressed one is recognised by its original place
        // in the buffer.
        if (b.begin == copy.begin && b.end == copy.end && b.string == copy.string)
            pressedNote = placed;
    }
    // The moved notes stay where the buffer says they began: the buffer
    // follows them so that the next step starts from the same copies.
    if (pressedNote != nullptr && pressedNote->string != oldPressedLane && remembered != nullptr)
    {
        noteFeedBackOff (&rememberedCopy);
        noteFeedBack (pressedNote);
    }
    if (pressedNote != nullptr && pressedNote->begin == copy.begin && pressedNote->string == copy.string)
        modified = false;
    hoverStep = cell.x;
    hoverLane = cell.y;
    sendChangeMessage();
}

// Moves one edge of the pressed note to the pointer's step and applies the same change to the
// selection. Each note keeps at least one step, stays within the riff and may not grow over a
// neighbour in its list.
void ZnRiffMapV2::lengthStep (int x)
{
    const int n = totalSteps();
    if (x < -33 || pressedNote == nullptr || ! pressedCopy)
        return;
    const int t = x / stepWidth;
    if (t >= n)
        return;
    auto& p = *pressedNote;
    auto sameListOthers = [this] (const ZnRiffNote* note, int from, int to) {
        auto* list = listOf (note->string);
        for (int step = from; list != nullptr && step <= to; ++step)
            if (coveredInList (*list, step, note))
                return true;
        return false;
    };
    if (pressedOnLeftEdge && t <= p.end)
    {
        // For a note of 4 to 7 and a pointer on 2, delta is -2 and steps 2 and 3 must be free.
        // Begins change only after the whole selection has passed.
        const int delta = t - p.begin;
        if (t == pressedCopy->begin)
            modified = false;
        enlargeSelectedNotesWithChordNotes();
        for (auto* note : selection)
        {
            const int b = note->begin + delta;
            if (b > note->end || b < 0 || (delta < 0 && sameListOthers (note, b, note->begin - 1)))
                return;
        }
        for (auto* note : selection)
            note->begin += delta;
        sortSelection();
    }
    else if (! pressedOnLeftEdge && t >= p.begin)
    {
        const int delta = t - p.end;
        // Back at the original length counts as no change only for the length tool; with Draw the
        // note itself is new.
        if (effectiveTool == lengthDragTool && t == pressedCopy->end)
            modified = false;
        enlargeSelectedNotesWithChordNotes();
        // A failed check does not return at once, because a pressed strum may still be shortened
        // alone when the notes selected with it cannot follow.
        bool ok = true;
        for (auto* note : selection)
        {
            const int e = note->end + delta;
            if (e < note->begin || e >= n || (delta > 0 && sameListOthers (note, note->end + 1, e)))
                ok = false;
        }
        if (ok)
            for (auto* note : selection)
                note->end += delta;
        else if (delta < 0 && p.kind == ZnRiffNote::strumNote && p.end + delta >= p.begin)
            p.end += delta;
    }
    sendChangeMessage();
}

void ZnRiffMapV2::bandStep (int x, int y)
{
    const int n = totalSteps();
    auto r = juce::Rectangle<int>::leftTopRightBottom (juce::jmin (pressPosition.x, x), juce::jmin (pressPosition.y, y),
                                                         juce::jmax (pressPosition.x, x), juce::jmax (pressPosition.y, y));
    r = r.getIntersection (getLocalBounds().withTrimmedRight (1).withTrimmedBottom (1));
    bandRect = r;

    auto start = cellAt (juce::jmax (0, pressPosition.x), pressPosition.y);
    start.x = juce::jmin (start.x, n);
    const auto current = cellAt (juce::jmax (0, x), y);
    // The rectangle follows each pixel, but the selection is worked out again only when the
    // pointer enters another cell.
    if (current == bandCell)
        return;
    bandCell = current;

    std::vector<int> lanes;
    if (start.y == 4 || current.y == 4)
        lanes.push_back (4);
    // With both ends on strings the lanes between them count. With one end below numStrings the
    // band runs from string 0 to that string: lanes 2 and 5 give 0, 1 and 2.
    if (start.y < numStrings && current.y < numStrings)
        for (int k = juce::jmin (start.y, current.y); k <= juce::jmax (start.y, current.y); ++k)
            lanes.push_back (k);
    else if (start.y < numStrings || current.y < numStrings)
        for (int k = 0; k <= juce::jmin (start.y, current.y); ++k)
            lanes.push_back (k);

    // Starting from the base each time lets a note return to its former state when the band
    // shrinks away from it.
    selection = bandBase;
    sortSelection();
    const int from = juce::jmin (start.x, current.x), to = juce::jmax (start.x, current.x);
    for (int lane : lanes)
        for (int step = from; step <= to; ++step)
            if (auto* note = noteAt (step, lane))
            {
                if (isSelected (note))
                    deselect (note);
                else
                    select (note);
                // Jumps to the end of the note, so a long note is toggled once and not once per
                // step.
                step = note->end;
            }
    sendChangeMessage();
}

void ZnRiffMapV2::mouseUp (const juce::MouseEvent& e)
{
    const auto riffGuard = lockRiff();
    if (! enabled || ! pressActive)
        return;
    pressActive = false;
    if (pendingDeselect != nullptr)
    {
        deselect (std::exchange (pendingDeselect, nullptr));
        riffbox.playStartStep.store (0);
    }
    if (pressedNote != nullptr)
    {
        // An effect note gets an explicit MIDI note-off (0x80) for its own key; the other kinds go
        // through noteFeedBackOff.
        if (env.feedbackOn && env.feedbackOn())
        {
            if (pressedNote->kind == ZnRiffNote::fxNote)
            {
                if (env.audition != nullptr)
                    env.audition->queueMidiEvent (
                        ZnRiffAudition::midiEvent (0x80, riffbox.getFxNote (pressedNote->articulation), pressedNote->velocity));
            }
            else
                noteFeedBackOff (nullptr);
        }
        moveBuffer.clear();
        pressedNote = nullptr;
    }
    else
    {
        bandRect = {};
        // No cell has these coordinates, so the next band is evaluated from its first step.
        bandCell = { -1, -1 };
        if (! cmd())
            bandBase.clear();
    }
    if (! selection.empty())
        riffbox.playStartStep.store (firstSelected()->begin);
    updatePopupMenu();
    if (modified)
    {
        modified = false;
        riffbox.riffModified();
    }
    // Runs after pressedNote was cleared, otherwise the hover cell would stay frozen at its last
    // drag position.
    mouseMove (e);
    changed();
}
