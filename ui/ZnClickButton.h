#pragma once

#include "ui/ZnImageControl.h"

/** A plain push button drawn from a two-frame strip (up, down) with its
    button text as caption; an optional hover image is drawn under the frame
    while highlighted. Reports clicks on release. Message thread only. */
class ZnClickButton : public juce::Button, public ZnImageControl
{
public:
    ZnClickButton (juce::Button::Listener* listener, const char* data, int size, juce::String text);
    ~ZnClickButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image hoverImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnClickButton)
};
