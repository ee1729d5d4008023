#pragma once

#include "ui/ZnPopUpClickButton.h"

/** The drawn pop-up button: glow hover image, half opacity while disabled. */
class ZnPopUpClickButtonV1 : public ZnPopUpClickButton
{
public:
    ZnPopUpClickButtonV1 (juce::Button::Listener* listener, const char* data, int size,
                          const juce::String* items, int count);
    ~ZnPopUpClickButtonV1() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnPopUpClickButtonV1)
};
