#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnImageControl.h"
#include "ui/ZnStateIndicator.h"

/** A toggle bound to a parameter, on at 0.5 or more. Three-frame strips show
    off, hovered and on (stretched to the width); other strips are two-frame
    (off, on) with 0.75 opacity while hovered and, with dimWhenDisabled, 0.5
    while disabled. Right/Alt-press on a host-visible parameter opens the
    controller assignment window; Ctrl-press on a resettable one sets the
    default (reported only when the state changes). The owner writes 1 / -1
    in buttonClicked. Message thread only. */
class ZnStateButton : public juce::ToggleButton, public ZnImageControl, public ZnAutomationControl
{
public:
    ZnStateButton (juce::Button::Listener* listener, const char* data, int size, ZnParameterList* list,
                   int parameterId, ZnStateIndicator* indicator, juce::String text, bool dimWhenDisabled);
    ~ZnStateButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void buttonStateChanged() override;
    void update() override;

    ZnStateIndicator* indicator;
    bool dimWhenDisabled;

protected:
    /** True when the press opened the assignment window (right or Alt on a
        host-visible parameter of a bound control). */
    bool handleAssignmentPress (const juce::MouseEvent&);
    /** True when Ctrl is held on a resettable parameter of a bound control. */
    bool isResetPress (const juce::MouseEvent&) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnStateButton)
};
