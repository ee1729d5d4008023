#pragma once

#include <juce_graphics/juce_graphics.h>

/** The bass neck of the editor header: the fretboard drawn into the editor
    background, the headstock image, the tuner knobs and the vibrating string
    strips. Coordinates come from the editor's fret tables, so the frets, the
    inlays and the strings line up with the cells the fretboard view
    hit-tests. */
namespace ArtNeck
{
/** y in the editor of the centre line of string s (0 the lowest) at editor x:
    a straight line fitted through the middles of the string's band at the
    fret cells' centres. */
float stringCentreY (int s, float editorX);

/** The fretboard, nut, frets, inlays and body end, drawn in editor
    coordinates shifted by origin. */
void drawNeck (juce::Graphics&, juce::Point<float> origin);

/** The headstock: opaque inside its outline, transparent outside, so the
    tuner knobs beside it show. r is the image's frame. */
void drawHead (juce::Graphics&, juce::Rectangle<float> r);

/** One tuner knob frame: the wing turned a little further in each of the
    three frames. The knob hangs below the headstock (headAbove) or stands
    above it; a knob under the headstock stays inside the upper 42 pixels of
    its frame, above the page that cuts the header off. */
void drawTuner (juce::Graphics&, juce::Rectangle<float> r, int frame, bool headAbove);

/** One frame of the strip of string s: the string at rest (frame 0) or
    swinging (frames 1 and 2) along its band's centre line. */
void drawString (juce::Graphics&, juce::Rectangle<float> r, int frame, int s);
} // namespace ArtNeck
