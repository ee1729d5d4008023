#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A point a view draws itself: the two halves of a point strip and the
    radius that centres them on the point. */
struct ZnPoint
{
    ZnPoint (const char* imageData, int imageSize);

    juce::Image normalFrame;
    juce::Image activeFrame;
    int radius = 0;
    bool active = false;
};
