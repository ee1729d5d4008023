#pragma once

#include "ui/ZnCtrlMsgQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** The base of the editor's fretboard view: turns presses and drags on the
    fret cells into note-on and note-off messages (velocity 80) for the
    audio thread, and draws the playing-position markers, the capo marker
    and the sounding notes (through drawNote).

    The derived view fills the tables and images. The coordinate tables are
    in the parent's coordinates; this component subtracts its own position.
    Message thread only; notes reach the audio thread only through the
    queue (not owned, may be null: then nothing is sent). */
class ZnFretBoard : public juce::Component
{
public:
    ZnFretBoard() = default;
    ~ZnFretBoard() override = default;

    /** Draws one sounding note (a record whose display flag is set and
        whose fret is at most 22). */
    virtual void drawNote (juce::Graphics&, ZnCtrlExt& note) = 0;

    /** The cell under a point of this component: fret and string (-1 when
        none; a fret with string -1 when between the string rows). */
    std::pair<int, int> cellAt (juce::Point<float> p) const;

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Image positionMarker, numberBadge, capoMarker;
    int markerWidth = 0, markerHeight = 0;
    int badgeWidth = 0, badgeHeight = 0;
    int capoMarkerWidth = 0, capoMarkerHeight = 0;

    int pressedFret = -1;
    int pressedString = -1;
    int fretCount = 0;
    int stringCount = 0;
    std::vector<int> fretLeftX;                 // fretCount entries
    std::vector<int> fretRightX;                // fretCount entries
    std::vector<std::vector<int>> rowY;         // stringCount + 1 rows of fretCount entries
    std::vector<ZnCtrlExt> soundingNotes;
    ZnCtrlMsgQueue* controller = nullptr;
    const std::atomic<int>* playingPosition = nullptr;
    int capo = 0;
    const std::atomic<bool>* spanMode = nullptr;

    static constexpr int velocity = 80;
    static constexpr int highestFret = 22;

private:
    void post (int type, int string, int fret);
    /** Table entry in local coordinates, or false when the index is outside. */
    bool rightX (int fret, int& x) const;

    JUCE_DECLARE_NON_COPYABLE (ZnFretBoard)
};
