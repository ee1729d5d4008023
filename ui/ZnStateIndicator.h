#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A lamp that a ZnStateButton switches with its toggle state; how it draws
    the on flag is its owner's business (a subclass's paint). */
class ZnStateIndicator : public juce::Component
{
public:
    bool on = false;
};
