#pragma once

#include <juce_graphics/juce_graphics.h>

/** The tablature glyph set of the tab view, written as a small TrueType
    font ("DizozAzuziTab", Regular): digits, the repeat dot "s", vibrato
    "m"/"n", bends "e".."i", bend fractions ":" ";" "<", trill "o", tremolo
    picking "p" "q" "r", tremolo-bar shapes "t".."y" and the rests "F"
    (quarter) to "J" (64th). Deterministic. */
struct ArtTabFont
{
    static juce::MemoryBlock build();
};
