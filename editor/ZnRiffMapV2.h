#pragma once

#include "editor/ZnRiffAudition.h"
#include "riffbox/ZnRiffReplacement.h"
#include "riffbox/ZnRiffbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

/** Selected notes, kept in order of begin, then lane. A plain vector
    sorted again after each change, because drags change the begins of the
    notes it holds. */
using ZnRiffSelection = std::vector<ZnRiffNote*>;

/** What the note map reads besides the riffbox. Pointers may be null: no
    display type reads row 1 ("Pitch"), no feedback switch means auditions
    off, no audition drops them. All must outlive the map. */
struct ZnRiffMapEnvironment
{
    const int* noteDisplayType = nullptr;
    const std::atomic<int>* handPosition = nullptr;
    std::function<bool()> feedbackOn;
    ZnRiffAudition* audition = nullptr;
    /** Called with the first selected note when a strum note is auditioned. */
    std::function<void (ZnRiffNote*)> strumCallback;
};

/** The riff editor's note map: the edited riff as note bars on four string
    lanes, an FX lane and a strum lane over a grid of riff steps (34 pixels
    a step), edited with eight tools, a selection, a clipboard and the
    riffbox's history.

    Every completed edit is recorded once through the riffbox's
    riffModified. The note pointers the map keeps (selection, hover note,
    pressed note) point into the edited riff's lists; forgetNotes() drops
    them all, and whoever replaces the riff's notes (undo, redo, New, loads,
    imports, dice, state restore) calls it before the next paint or input.

    Message thread only. The riffbox and the environment outlive the map;
    the lane frame owns it. */
class ZnRiffMapV2 : public juce::Component, public juce::FileDragAndDropTarget, public juce::ChangeBroadcaster
{
public:
    enum Tool { selectTool = 0, moveTool, drawTool, eraseTool, copyMoveTool, lengthDragTool, splitTool, glueTool };
    enum EditOperation
    {
        undoOp = 1, redoOp, cutOp, copyOp, duplicateOp, pasteOp, deleteOp, clearAllOp, newRiffOp, selectAllOp,
        legatoOp, restrictOp
    };

    /** The edit tools' menu texts, row = tool. */
    static const juce::StringArray editToolItems_;

    ZnRiffMapV2 (ZnRiffbox& riffbox, ZnRiffMapEnvironment environment, juce::Viewport* viewport);
    ~ZnRiffMapV2() override;

    //==========================================================================
    // Drawing (ZnRiffMapV2Paint.cpp)
    void paint (juce::Graphics&) override;

    //==========================================================================
    // Pointer editing (ZnRiffMapV2Mouse.cpp)
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    juce::MouseCursor getMouseCursor() override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    /** Recomputes the effective tool from the chosen tool, the modifiers and
        the hover note. */
    void checkEditToolState();

    //==========================================================================
    // Commands, menus, attributes, audition, drop (ZnRiffMapV2Commands.cpp)

    /** The shortcuts; always false, so keys travel on to the page. */
    bool keyPressed (const juce::KeyPress&) override;
    /** Rebuilds the context menu and the edit menu. */
    void updatePopupMenu();
    /** One EditOperation; the alert sound when it cannot be done. */
    void editOperation (int op);
    /** Paste at a step (the right-clicked cell or the play start). */
    void pasteAt (int step);
    void deleteSelectedNotes (bool withoutRecording);
    void selectAll (int);
    void enlargeSelectedNotesWithChordNotes();
    /** Changes the selection; the caller records it. */
    void setAttribute (ZnRiffNote::AttributeEnum attribute, int value, bool absolute);
    void noteFeedBack (ZnRiffNote* note);
    void noteFeedBackOff (const ZnRiffNote* note);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==========================================================================
    // State the page reads and sets.

    /** Drops every note pointer (selection, band base, hover, pressed,
        move buffer); the play start goes to 0. */
    void forgetNotes();
    /** Holds the riff replacement lock for a paint or an input event;
        when the riff was replaced as a whole on another thread since the map
        last looked (a state restore), the note pointers are dropped first.
        Every paint and input handler of the map takes it. */
    std::unique_lock<std::recursive_mutex> lockRiff();
    void setEditEnabled (bool on) { enabled = on; }
    bool isEditEnabled() const noexcept { return enabled; }
    void setChosenTool (int tool);
    int getChosenTool() const noexcept { return chosenTool; }
    int getEffectiveTool() const noexcept { return effectiveTool; }
    const ZnRiffSelection& getSelection() const noexcept { return selection; }
    /** The first selected note, or null. */
    ZnRiffNote* firstSelected() const noexcept { return selection.empty() ? nullptr : *selection.begin(); }
    const std::vector<ZnRiffNote>& getClipboard() const noexcept { return clipboard; }
    juce::PopupMenu& getEditMenu() noexcept { return editMenu; }
    juce::PopupMenu* getContextMenu() noexcept { return contextMenu ? &*contextMenu : nullptr; }
    int getHoverStep() const noexcept { return hoverStep; }
    int getHoverLane() const noexcept { return hoverLane; }

    /** The cell (step, lane) of a map position, before the accepted-area
        test; lane 4 is the FX lane. */
    juce::Point<int> cellAt (int x, int y) const noexcept;

    ZnRiffbox& riffbox;
    /** Told, before anything else happens, when notes left the riff:
        all = true when every note pointer became invalid (forgetNotes). */
    std::function<void (bool all)> onNotesRemoved;
    /** Told after the riff was replaced as a whole (undo, redo, New): its
        timing may have changed, so the owner reloads. */
    std::function<void()> onRiffReplaced;
    /** Told when a MIDI file is dropped on a measure of the lanes while
        the riff is stopped; the owner imports it there. */
    std::function<void (const juce::File& file, int measure)> onMidiDropped;

private:
    void notesRemoved (bool all)
    {
        if (onNotesRemoved)
            onNotesRemoved (all);
    }
    // Drawing steps.
    void drawNote (juce::Graphics& g, const ZnRiffNote& note, int x, int y, int width, int lane, int labelOffset);
    void drawGrid (juce::Graphics& g, int n, int s);
    void drawMarkers (juce::Graphics& g, int n);
    int totalSteps() const noexcept;
    bool isSounding (const ZnRiffNote& note) const noexcept;
    ZnRiff::NoteList* listOf (int lane) const noexcept;
    ZnRiffNote* noteAt (int step, int lane) const noexcept;
    bool coveredInList (const ZnRiff::NoteList& list, int step, const ZnRiffNote* except = nullptr) const noexcept;

    // Editing steps.
    ZnRiffNote* addNoteAtHover (bool downStrum);
    void split (int at);
    void glue();
    void moveStep (int x, int y);
    void lengthStep (int x);
    void bandStep (int x, int y);
    void valueDrag (int y, bool fine);
    void clearSelection();
    bool isSelected (const ZnRiffNote* note) const noexcept;
    void select (ZnRiffNote* note);
    void deselect (ZnRiffNote* note);
    void sortSelection();
    void changed();
    bool cmd() const noexcept { return ctrlDown; }
    void placeClipboard (int offset);
    void riffReplaced()
    {
        if (onRiffReplaced)
            onRiffReplaced();
    }

    ZnRiffMapEnvironment env;
    juce::Viewport* viewport;

    juce::PopupMenu editMenu;
    int effectiveTool = selectTool;
    int chosenTool = selectTool;
    std::array<juce::MouseCursor, 8> toolCursors;
    std::optional<juce::PopupMenu> contextMenu;
    juce::Image fxLaneLine, vibratoImage;
    std::array<juce::Image, 4> articulationIcons;   // NH, PM, SI, Slap
    std::array<juce::Image, 3> legatoImages, bendImages;
    std::array<juce::Image, 15> menuIcons;

    int hoverStep = -1, hoverLane = -1;
    ZnRiffNote* pressedNote = nullptr;
    std::optional<ZnRiffNote> pressedCopy;
    ZnRiffSelection selection;
    std::vector<ZnRiffNote> clipboard;
    std::vector<ZnRiffNote> moveBuffer;
    std::array<int, ZnRiffbox::numStrings> lastFret {};
    bool altDown = false, shiftDown = false, ctrlDown = false;
    ZnRiffNote* hoverNote = nullptr;
    bool hoverInBody = true;
    bool pressedOnLeftEdge = true;
    int lastX = 0, lastY = 0;
    int dropMeasure = -1, dropLane = -1;
    juce::Point<int> pressPosition { -1, -1 };
    juce::Point<int> bandCell { -1, -1 };
    juce::Rectangle<int> bandRect;
    ZnRiffSelection bandBase;
    bool modified = false;
    bool enabled = true;
    bool pressActive = false;
    /** A selected note a Ctrl-click leaves the selection at the release. */
    ZnRiffNote* pendingDeselect = nullptr;
    /** Step of the last right-click, where the context menu's Paste lands. */
    int menuStep = -1;
    /** The edited riff's replacement count when the map last held the lock. */
    uint32_t replacementsSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffMapV2)
};
