#pragma once

#include "ArtCatalogue.h"

#include <juce_graphics/juce_graphics.h>

/** Lettering and small pictures drawn into panels: the names of the controls
    around them, the bend editor's grid and the fretboard's note symbols. */
namespace ArtLabels
{
/** The captions of ArtCaptions::table that belong to item, drawn into its
    frame r in the given face. */
void drawCaptions (juce::Graphics&, juce::Typeface::Ptr face, const ArtItem& item, juce::Rectangle<float> r);

/** The bend editor's grid: positions 0..1 from x 34 to 374, values 4..0 on the
    rows y 47, 73, 99, 125 and 151, each row named by its value; below it the
    strip that moves the editor. */
void drawBendGrid (juce::Graphics&, juce::Typeface::Ptr face, juce::Rectangle<float> r);

/** A note symbol stretched over its whole frame, with a dark rim so it reads
    on the strings and on the wood. */
void drawNoteSymbol (juce::Graphics&, const juce::String& glyph, juce::Rectangle<float> r, juce::Colour);
} // namespace ArtLabels
