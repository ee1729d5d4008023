#pragma once

#include <juce_core/juce_core.h>

class ZnRadioButton;

/** The radio buttons of one parameter, in ascending order of value starting
    at the parameter's minimum, and the value they show. Owned by the page
    that builds them; message thread only. */
struct ZnRadioButtonManager
{
    juce::Array<ZnRadioButton*> buttons;
    int currentValue = 0;

    /** Shows currentValue: the button at currentValue - minimum on (the
        framework turns the rest of the group off); a negative value, or one
        past the last button, turns every button off. No notification. */
    void select();
};
