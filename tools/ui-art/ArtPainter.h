#pragma once

#include "ArtCatalogue.h"

#include <juce_graphics/juce_graphics.h>

/** Draws catalogue items in the product's dark style: every frame of a strip
    is drawn for its state (normal, hover, pressed or on, or the value of a
    filmstrip). Pure drawing into images; deterministic for a given font. */
class ArtPainter
{
public:
    /** textFace: the face used for lettered pictures ("t:..." glyphs). */
    explicit ArtPainter (juce::Typeface::Ptr textFace);

    /** The whole strip of an item, width x height, ARGB. */
    juce::Image draw (const ArtItem& item) const;

    /** True when the painter knows the item's style. */
    static bool knowsStyle (const juce::String& style);

private:
    void drawFrame (juce::Graphics&, const ArtItem&, juce::Rectangle<float> area, int frame) const;
    void drawGlyph (juce::Graphics&, const juce::String& glyph, juce::Rectangle<float> box, juce::Colour) const;
    void drawButton (juce::Graphics&, const ArtItem&, juce::Rectangle<float>, int state, bool light) const;
    void drawField (juce::Graphics&, const ArtItem&, juce::Rectangle<float>, int state, bool light) const;
    void drawKnob (juce::Graphics&, juce::Rectangle<float>, float value) const;
    void drawMeter (juce::Graphics&, const ArtItem&, juce::Rectangle<float>) const;
    void drawPage (juce::Graphics&, const ArtItem&, juce::Rectangle<float>) const;
    /** Half rings of one "up@..." or "down@..." glyph section, relative to origin. */
    void drawHalfRings (juce::Graphics&, juce::Point<float> origin, const juce::String& spec) const;
    void drawCircle (juce::Graphics&, const ArtItem&, juce::Rectangle<float>, int frame) const;
    void drawString (juce::Graphics&, juce::Rectangle<float>, int frame) const;
    void drawKey (juce::Graphics&, const ArtItem&, juce::Rectangle<float>, int frame) const;
    void drawStrips (juce::Graphics&, const ArtItem&, juce::Rectangle<float>, int frame) const;

    juce::Typeface::Ptr face;
};
