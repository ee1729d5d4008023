#pragma once

// Whether a background image draws the resting outline of a value or combo
// box: the box's own edge differs from the ground inside it.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <string>
#include <utility>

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

/** The sides of box (in the image's pixels) whose edge is not drawn, as a
    blank-separated list; empty for a whole box. The middle of the left and
    right edges and the top and bottom edges five pixels in from the left
    corner (past the rounding, clear of a centred value) are tested as above:
    the edge pixel or the one inside it stands out from the ground four
    pixels further in. */
inline std::string missingEdges (const juce::Image& image, juce::Rectangle<int> box)
{
    auto lum = [&image] (int x, int y) { return luminance (image.getPixelAt (x, y)); };
    const int x = box.getX(), y = box.getY(), right = box.getRight() - 1, bottom = box.getBottom() - 1;
    const int cy = box.getCentreY(), ex = x + 5;
    const std::pair<const char*, int> sides[] {
        { "top", std::max (lum (ex, y), lum (ex, y + 1)) - lum (ex, y + 4) },
        { "bottom", std::max (lum (ex, bottom), lum (ex, bottom - 1)) - lum (ex, bottom - 4) },
        { "left", std::max (lum (x, cy), lum (x + 1, cy)) - lum (x + 4, cy) },
        { "right", std::max (lum (right, cy), lum (right - 1, cy)) - lum (right - 4, cy) },
    };
    std::string missing;
    for (const auto& [side, contrast] : sides)
        if (contrast < 11)
            missing += (missing.empty() ? "" : " ") + std::string (side);
    return missing;
}
} // namespace UiTest
