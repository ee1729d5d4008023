#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnImageControl.h"

/** A button that steps through the states of an integer parameter with
    minimum 0 (state k is value k), wrapping to 0 after the last; the strip
    holds one frame per state. The listener reads currentIndex in
    buttonClicked. Modifier clicks act on release. Message thread only. */
class ZnIndexButton : public juce::Button, public ZnImageControl, public ZnAutomationControl
{
public:
    /** names: one caption per state, not owned, may be null (empty caption).
        flag is not used. */
    ZnIndexButton (juce::Button::Listener* listener, const char* data, int size, ZnParameterList* list,
                   int parameterId, const juce::String* names, bool flag);
    ~ZnIndexButton() override = default;

    void mouseUp (const juce::MouseEvent&) override;
    void clicked() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void update() override;

    /** States of the bound parameter (max - min + 1), or the strip's frame
        count without one; 0 when neither gives any. */
    int stateCount() const;

    const juce::String* stateNames;
    int currentIndex = 0;
    juce::Image hoverImage;
    juce::Button::Listener* listener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnIndexButton)
};
