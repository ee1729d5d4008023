#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnSimpleStateButton.h"

/** The effect views' toggle bound to a parameter: on when built if the value
    is above 0, on after update() at 0.5 or more (bool parameters read 1 for
    on and 0 or -1 for off). Ctrl-press on a resettable parameter sets the
    default (on above 0) with notification; right/Alt-press on a host-visible
    one opens the controller assignment window. Message thread only. */
class FXStateButton : public ZnSimpleStateButton, public ZnAutomationControl
{
public:
    /** flag is not used. */
    FXStateButton (juce::Button::Listener* listener, const char* imageData, int imageSize,
                   ZnParameterList* list, int index, bool flag);
    ~FXStateButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXStateButton)
};
