#pragma once

#include "ui/ZnRadioButtonManager.h"
#include "ui/ZnStateButton.h"

/** One button of a parameter's radio group: on when the (truncated)
    parameter value equals its value. A click turns it on and stores its
    value in the manager before the listener's buttonClicked; Ctrl-press on a
    resettable parameter selects the default through the manager and sends a
    change message, no click. Message thread only. */
class ZnRadioButton : public ZnStateButton
{
public:
    ZnRadioButton (juce::Button::Listener* listener, ZnRadioButtonManager* manager, int value, const char* data,
                   int size, ZnParameterList* list, int parameterId, juce::String text, ZnStateIndicator* indicator);
    ~ZnRadioButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void clicked() override;
    void update() override;

    ZnRadioButtonManager* manager;
    int buttonValue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRadioButton)
};
