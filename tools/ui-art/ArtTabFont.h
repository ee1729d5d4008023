#pragma once

#include <juce_graphics/juce_graphics.h>

/** The tablature glyph set of the tab view, written as a small TrueType
    font ("DizozAzuziTab", Regular): digits, the repeat dot "s", vibrato
    "m"/"n", bends "e".."i", bend fractions ":" ";" "<", trill "o", tremolo
    picking "p" "q" "r" and tremolo-bar shapes "t".."y". Deterministic. */
struct ArtTabFont
{
    static juce::MemoryBlock build();
};
