#pragma once

/** What the parameter list asks of the articulation control module: the
    playing window when the playing position moves, and the articulation a
    state restore sets. The control module (plugin/) implements it; the list
    holds a pointer that its owner sets and that may stay null (tests, tools),
    then nothing is asked. Called per parameter change or state load, never
    per sample. */
class XRDCtrlModuleLink
{
public:
    virtual ~XRDCtrlModuleLink() = default;

    /** Lays out the playing window: the lowest note, the top fret and the
        highest note (MIDI notes, frets from the nut). Any thread the
        dispatch runs on; plain stores, read by the audio thread. */
    virtual void setPlayingWindow (int lowNote, int topFret, int highNote) noexcept = 0;

    /** Any thread but the audio thread (state restore): stores articulation
        (83..90; lower values do nothing) and leaves its side effects to the
        audio thread. */
    virtual void setArticulationFromOtherThread (int articulation) = 0;
};
