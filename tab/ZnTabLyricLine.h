#pragma once

#include <juce_core/juce_core.h>

/** One line of lyrics and the measure it starts on. */
struct ZnTabLyricLine
{
    int startMeasure = 0;
    juce::String text;
};
