#pragma once

#include <juce_graphics/juce_graphics.h>

/** The point colours of the effect graphs: colour i belongs to point image
    i. Entry 0 strokes an equaliser's main curve, entry n + 1 its band n;
    delay point n takes entry n. Read-only after load. */
struct FXPointImages
{
    static const juce::Array<juce::Colour> pointColors_;
};
