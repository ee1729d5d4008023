#pragma once

/** The instrument's fixed string tables, shared by the control module, the
    riff and tab players, the tab export and the parameter list. Constant
    data: any thread.

    Strings are counted by index from the lowest: index 0 is the low E
    string (tab string 4), index 3 the G string (tab string 1). */
struct ZnBassTables
{
    static constexpr int numStrings = 4;

    /** MIDI note numbers of the open strings in standard tuning, by string
        index (lowest first), without capo or string tuners. */
    static constexpr int openStringNotes[numStrings] = { 40, 45, 50, 55 };

    /** Semitones from an open string up to the natural harmonic touched at a
        fret: 31 at fret 3, 24 at 5, 19 at 7, 28 at 9, 12 at 12; 0 at every
        other fret, negative ones included (no harmonic there). */
    static constexpr int harmonicInterval (int fret) noexcept
    {
        switch (fret)
        {
            case 3: return 31;
            case 5: return 24;
            case 7: return 19;
            case 9: return 28;
            case 12: return 12;
            default: return 0;
        }
    }
};
