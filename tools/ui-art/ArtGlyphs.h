#pragma once

#include <juce_graphics/juce_graphics.h>

/** Pictures drawn on buttons, icons and cursors, as filled outlines in a
    unit square (0..1). Unknown names give a small dot, so the catalogue can
    name a picture before it is drawn here. */
struct ArtGlyphs
{
    static juce::Path make (const juce::String& name);
    static bool isKnown (const juce::String& name);
};
