#pragma once

#include "tab/ZnTabNoteEffect.h"

/** One note of a voice. Frets from the binary readers lie in 0..99. */
struct ZnTabNote
{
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
