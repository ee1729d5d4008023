#pragma once

#include <juce_graphics/juce_graphics.h>

/** Marks drawn on pages and panels beside their inset sections, each one
    "kind@values" section of the catalogue's glyph column, in pixels of the
    page:
      text@x,y,w,h,size,align,Words   a name (align c, l or r; "_" is a space)
      hz@x,y,w,h                      frequency scale: 20 Hz at x, 20 kHz at x + w,
                                      labels in the row y..y + h, "Hz" after the last
      db@x,y,w,h                      gain scale: +18 dB at y, -18 dB at y + h,
                                      labels left-aligned in the column x..x + w,
                                      "dB" above the first
      box@x,y,w,h / lbox@x,y,w,h      the resting outline of a value or combo box
                                      (dark or light page)
    Pure drawing; deterministic for a given face. */
namespace ArtPageMarks
{
/** Draws spec when it is one of the kinds above; false for any other kind. */
bool draw (juce::Graphics&, juce::Point<float> origin, const juce::String& spec, juce::Typeface::Ptr face);

/** The frequencies the scale labels, and the gains. */
inline constexpr int scaleFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
inline constexpr int scaleGains[] = { 18, 12, 6, 0, -6, -12, -18 };
} // namespace ArtPageMarks
