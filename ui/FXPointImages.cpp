/*
 * Holds nine opaque colours in a fixed order; callers pick by index, so reordering them recolours
 * the graphs.
 */
#include "ui/FXPointImages.h"

const juce::Array<juce::Colour> FXPointImages::pointColors_ {
    juce::Colour (0xff00b0ec), juce::Colour (0xffecb400), juce::Colour (0xff00ecb4),
    juce::Colour (0xffb0ec00), juce::Colour (0xffec0038), juce::Colour (0xff7800ec),
    juce::Colour (0xff003aec), juce::Colour (0xffec00b0), juce::Colour (0xffec3c00)
};
