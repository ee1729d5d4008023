#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnImageControl.h"

/** A push button lit from its parameter: the two-frame strip shows frame 1
    while the toggle state is on. Clicks are plain; the lit state comes only
    from update() (on above 0.5, strictly) or from its owner. Message thread. */
class ZnStateClickButton : public juce::Button, public ZnImageControl, public ZnAutomationControl
{
public:
    ZnStateClickButton (juce::Button::Listener* listener, const char* data, int size, juce::String text,
                        ZnParameterList* list, int parameterId);
    ~ZnStateClickButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnStateClickButton)
};
