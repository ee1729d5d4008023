#pragma once

// Whether a background image draws the resting outline of a value or combo
// box: the box's own edge differs from the ground just outside it.
#include <juce_graphics/juce_graphics.h>

namespace UiTest
{
inline int luminance (juce::Colour c) { return (c.getRed() * 299 + c.getGreen() * 587 + c.getBlue() * 114) / 1000; }

/** box in the image's pixels: the middle of its top and left edges stand
    out from the pixels two beyond them by at least 8 levels of luminance. */
inline bool showsRestingOutline (const juce::Image& background, juce::Rectangle<int> box)
{
    const juce::Point<int> edges[][2] = { { { box.getCentreX(), box.getY() }, { box.getCentreX(), box.getY() - 2 } },
                                          { { box.getX(), box.getCentreY() }, { box.getX() - 2, box.getCentreY() } } };
    for (const auto& [edge, ground] : edges)
        if (std::abs (luminance (background.getPixelAt (edge.x, edge.y)) - luminance (background.getPixelAt (ground.x, ground.y))) < 8)
            return false;
    return true;
}
} // namespace UiTest
