#pragma once

// Whether a background image draws the resting outline of a value or combo
// box: the box's own edge differs from the ground inside it.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace UiTest
{
inline int luminance (juce::Colour c) { return (c.getRed() * 299 + c.getGreen() * 587 + c.getBlue() * 114) / 1000; }

/** box in the image's pixels: the middle of its top and of its left edge
    (the outline's antialiased line covers the edge pixel and the one inside
    it) stand out from the ground four pixels inside the box by at least 11
    levels of luminance (a page's grid line alone makes up to 7). */
inline bool showsRestingOutline (const juce::Image& background, juce::Rectangle<int> box)
{
    auto lum = [&background] (int x, int y) { return luminance (background.getPixelAt (x, y)); };
    const int cx = box.getCentreX(), cy = box.getCentreY(), x = box.getX(), y = box.getY();
    const int top = std::max (lum (cx, y), lum (cx, y + 1)) - lum (cx, y + 4);
    const int left = std::max (lum (x, cy), lum (x + 1, cy)) - lum (x + 4, cy);
    return top >= 11 && left >= 11;
}
} // namespace UiTest
