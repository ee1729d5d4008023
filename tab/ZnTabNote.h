#pragma once

#include "tab/ZnTabNoteEffect.h"

#include <algorithm>

/** One note of a voice. Frets from the binary readers lie in 0..99, from the
    score readers in -1..99. */
struct ZnTabNote
{
    /** The highest fret a reader keeps: what the binary formats' fret byte
        is allowed to hold, far above any neck (the player sends capo + fret
        only up to the instrument's last fret). */
    static constexpr int maxFret = 99;
    /** A score note's fret as the reader stores it: clamped to -1..maxFret,
        -1 (the default, and any negative fret) meaning no fretted note. The
        binary readers refuse a fret byte outside -1..maxFret instead. */
    static constexpr int fretFromFile (int fret) noexcept { return std::clamp (fret, -1, maxFret); }

    int durationCode = 0;
    int tupletCode = 0;
    int fret = -1;
    int velocity = 95;
    int string = 1;                // 1 = highest
    bool tied = false;             // continues the previous note on its string
    bool tieOrigin = false;        // a later note continues this one
    int tieMeasure = -1;
    int tieBeat = -1;
    int tieNote = -1;
    ZnTabNoteEffect effect;
    int id = -1;
    bool tapped = false;
    int midiNote = 0;
};
