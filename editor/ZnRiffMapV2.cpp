/*
 * Holds the note map's shared groundwork: it loads the artwork, finds the note under a grid cell,
 * keeps the selection in order and discards note pointers that have gone stale. Pointer, paint and
 * command code works on raw pointers into the edited riff's lists, so a handler first takes
 * lockRiff(), which compares the riff's replacement count with the one last seen and calls
 * forgetNotes() on a difference. Lookups then go from a pixel to a cell, from the lane to its
 * list, and from the list to the first note covering the step.
 */
#include "editor/ZnRiffMapV2.h"

#include "editor/ZnRiffMapRules.h"
#include "foundation/ZnVocabulary.h"
#include "resources/BinaryDataCommon.h"
#include "ui/EmbeddedImage.h"

#include <algorithm>

const juce::StringArray ZnRiffMapV2::editToolItems_ { "Select (1)", "Move (2)(Shift)", "Draw (6)(Alt)", "Erase (5)",
                                                      "Copy Move", "Length Drag", "Split (3)" + cmdName + "Alt)",
                                                      "Glue (4)" };

namespace
{
using EmbeddedImage::fromData;

juce::MouseCursor cursorOf (const char* data, int size, int x, int y)
{
    return juce::MouseCursor (fromData (data, size), x, y);
}
} // namespace

ZnRiffMapV2::ZnRiffMapV2 (ZnRiffbox& box, ZnRiffMapEnvironment environment, juce::Viewport* port)
    : riffbox (box), env (std::move (environment)), viewport (port)
{
    {
        // The count is read under the lock so that it belongs to the riff the map starts with;
        // otherwise the first lockRiff() could take an old replacement for a new one.
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        replacementsSeen = ZnRiffReplacement::count (riffbox.getEditedRiff());
    }
    using namespace BinaryDataCommon;
    fxLaneLine = fromData (temp_binary_data_491, temp_binary_data_491Size);
    articulationIcons = { fromData (temp_binary_data_130, temp_binary_data_130Size),
                          fromData (temp_binary_data_132, temp_binary_data_132Size),
                          fromData (temp_binary_data_139, temp_binary_data_139Size),
                          fromData (temp_binary_data_143, temp_binary_data_143Size) };
    legatoImages = { fromData (temp_binary_data_150, temp_binary_data_150Size),
                     fromData (temp_binary_data_129, temp_binary_data_129Size),
                     fromData (temp_binary_data_144, temp_binary_data_144Size) };
    bendImages = { fromData (temp_binary_data_124, temp_binary_data_124Size),
                   fromData (temp_binary_data_122, temp_binary_data_122Size),
                   fromData (temp_binary_data_120, temp_binary_data_120Size) };
    vibratoImage = fromData (temp_binary_data_157, temp_binary_data_157Size);
    menuIcons = { fromData (temp_binary_data_533, temp_binary_data_533Size),
                  fromData (temp_binary_data_524, temp_binary_data_524Size),
                  fromData (temp_binary_data_505, temp_binary_data_505Size),
                  fromData (temp_binary_data_504, temp_binary_data_504Size),
                  fromData (temp_binary_data_508, temp_binary_data_508Size),
                  fromData (temp_binary_data_522, temp_binary_data_522Size),
                  fromData (temp_binary_data_506, temp_binary_data_506Size),
                  fromData (temp_binary_data_502, temp_binary_data_502Size),
                  fromData (temp_binary_data_530, temp_binary_data_530Size),
                  fromData (temp_binary_data_529, temp_binary_data_529Size),
                  fromData (temp_binary_data_518, temp_binary_data_518Size),
                  fromData (temp_binary_data_507, temp_binary_data_507Size),
                  fromData (temp_binary_data_509, temp_binary_data_509Size),
                  fromData (temp_binary_data_532, temp_binary_data_532Size),
                  fromData (temp_binary_data_511, temp_binary_data_511Size) };
    // Indexed by Tool, so the order must follow the enum. The two numbers after each image are the
    // cursor's hotspot within it.
    toolCursors = { juce::MouseCursor (juce::MouseCursor::NormalCursor),
                    cursorOf (temp_binary_data_76, temp_binary_data_76Size, 13, 13),
                    cursorOf (temp_binary_data_68, temp_binary_data_68Size, 7, 20),
                    cursorOf (temp_binary_data_72, temp_binary_data_72Size, 9, 17),
                    cursorOf (temp_binary_data_70, temp_binary_data_70Size, 7, 6),
                    juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor),
                    cursorOf (temp_binary_data_78, temp_binary_data_78Size, 5, 6),
                    cursorOf (temp_binary_data_74, temp_binary_data_74Size, 7, 16) };
    setWantsKeyboardFocus (true);
    updatePopupMenu();
}

ZnRiffMapV2::~ZnRiffMapV2()
{
    // The riffbox outlives the map, so a play start set from here would otherwise stay behind.
    riffbox.playStartStep.store (0);
}

int ZnRiffMapV2::totalSteps() const noexcept
{
    return juce::jmax (0, riffbox.getTotalSteps());
}

ZnRiff::NoteList* ZnRiffMapV2::listOf (int lane) const noexcept
{
    auto* riff = riffbox.getEditedRiff();
    return riff != nullptr ? riff->listForLane (lane) : nullptr;
}

// Both ends of a note are inclusive: one with begin 4 and end 6 is found at steps 4, 5 and 6.
// Where notes overlap, the earlier one in the list wins. Null for an empty step or when the lane
// has no list.
ZnRiffNote* ZnRiffMapV2::noteAt (int step, int lane) const noexcept
{
    if (auto* list = listOf (lane))
        for (auto& note : *list)
            if (note.begin <= step && step <= note.end)
                return &note;
    return nullptr;
}

// The exception is matched by address, so it must be the element inside the list; a copy of the
// note would still count as covering.
bool ZnRiffMapV2::coveredInList (const ZnRiff::NoteList& list, int step, const ZnRiffNote* except) const noexcept
{
    return std::any_of (list.begin(), list.end(), [&] (const ZnRiffNote& n) {
        return &n != except && n.begin <= step && step <= n.end;
    });
}

bool ZnRiffMapV2::isSounding (const ZnRiffNote& note) const noexcept
{
    if (! riffbox.isPlaying())
        return false;
    const int step = riffbox.getPlayedStep();
    return step >= 0 && note.begin <= step && step <= note.end;
}

juce::Point<int> ZnRiffMapV2::cellAt (int x, int y) const noexcept
{
    using namespace ZnRiffMapRules;
    // The cap is totalSteps() itself, one past the last step, so callers must still test the
    // range. With 34 pixels a step, x = 70 gives step 2.
    const int step = juce::jmin (x / stepWidth, totalSteps());
    int lane;
    // The string lanes count upwards from the bottom while y grows downwards: y = 62 gives 3 - 17
    // / 18 = lane 3, y = 63 gives lane 2 and y = 116 gives lane 0. Positions above the lanes fall
    // into lane 3, those below into lane 4; the strum lane is not returned.
    if (y > 116)
        lane = 4;
    else if (y < 45)
        lane = numStrings - 1;
    else
        lane = juce::jlimit (0, numStrings - 1, numStrings - 1 - (y - 45) / laneHeight);
    return { step, lane };
}

bool ZnRiffMapV2::isSelected (const ZnRiffNote* note) const noexcept
{
    return std::find (selection.begin(), selection.end(), note) != selection.end();
}

void ZnRiffMapV2::sortSelection()
{
    std::stable_sort (selection.begin(), selection.end(), [] (const ZnRiffNote* a, const ZnRiffNote* b) {
        return a->begin != b->begin ? a->begin < b->begin : a->string < b->string;
    });
}

// Null and already selected notes are ignored, so the selection holds no duplicates. The note's
// begin and string must be final before the call, because they decide its place.
void ZnRiffMapV2::select (ZnRiffNote* note)
{
    if (note != nullptr && ! isSelected (note))
    {
        selection.push_back (note);
        sortSelection();
    }
}

void ZnRiffMapV2::deselect (ZnRiffNote* note)
{
    selection.erase (std::remove (selection.begin(), selection.end(), note), selection.end());
}

// This also moves the play start to 0, so a caller that needs the play start must read it first.
void ZnRiffMapV2::clearSelection()
{
    selection.clear();
    riffbox.playStartStep.store (0);
}

void ZnRiffMapV2::changed()
{
    repaint();
    sendChangeMessage();
}

// The owner is told first, so that it can let go of its own pointers. The old pointers are not
// dereferenced here, which allows a call after the notes are already gone. The clipboard stays,
// since it holds copies, and the menus are rebuilt once the selection is empty so that Cut, Copy
// and Delete turn grey.
void ZnRiffMapV2::forgetNotes()
{
    notesRemoved (true);
    selection.clear();
    bandBase.clear();
    hoverNote = nullptr;
    pressedNote = nullptr;
    pendingDeselect = nullptr;
    pressedCopy.reset();
    moveBuffer.clear();
    modified = false;
    riffbox.playStartStep.store (0);
    updatePopupMenu();
    changed();
}

std::unique_lock<std::recursive_mutex> ZnRiffMapV2::lockRiff()
{
    std::unique_lock<std::recursive_mutex> lock (ZnRiffReplacement::lock());
    const auto count = ZnRiffReplacement::count (riffbox.getEditedRiff());
    if (count != replacementsSeen)
    {
        // Stored before forgetNotes() runs its callbacks: the mutex is recursive, and a callback
        // that comes back into lockRiff() then finds equal counts and does not start over.
        replacementsSeen = count;
        forgetNotes();
    }
    // The caller must keep the returned lock in a named variable for the whole handler; dropping
    // it ends the protection at once.
    return lock;
}

void ZnRiffMapV2::setChosenTool (int tool)
{
    // Kept in 0..7 because the tool indexes the eight cursors and menu texts.
    chosenTool = juce::jlimit (0, 7, tool);
    checkEditToolState();
}
