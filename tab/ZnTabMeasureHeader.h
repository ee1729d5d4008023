#pragma once

#include "tab/ZnTabTimeSignature.h"

#include <juce_core/juce_core.h>

/** What all tracks share about one measure. Ticks are 1/960 quarter note;
    the binary readers number the first measure from 960. */
struct ZnTabMeasureHeader
{
    int number = 0;                // 1-based
    bool doubleBar = false;
    int keySignature = 0;          // sharps 0..7, flats k as 7 - k (8..14)
    int keySignatureType = 0;      // 0 major, 1 minor
    int start = 960;
    ZnTabTimeSignature timeSignature;
    int tempo = 0;
    juce::String markerName;
    int markerColour = 0;          // 0xAARRGGBB
    bool repeatOpen = false;
    int repeatAlternative = 0;     // bit i: played on pass i + 1
    int repeatClose = 0;           // above 0: repeat ends here, taken that many more times
    int tripletFeel = 0;           // 0 none, 1 eighths, 2 sixteenths
};
