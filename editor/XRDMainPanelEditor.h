#pragma once

/** What the main page needs of the editor that holds it: the fretboard
    view's capo. The editor implements it; the page never owns it. Message
    thread only. */
class XRDMainPanelEditor
{
public:
    virtual ~XRDMainPanelEditor() = default;

    /** Sets the capo the fretboard view draws (fret number, 0 = none) and
        repaints the fretboard. */
    virtual void setFretBoardCapo (int capo) = 0;
};
