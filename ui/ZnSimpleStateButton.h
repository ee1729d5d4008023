#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle drawn from a strip: two halves (off, on) under the glow hover
    image, or three frames (normal, hover, down); any other strip draws no
    image. Half opacity while disabled. Its text is translated and centred.
    Toggles on click, then reports. Message thread only. */
class ZnSimpleStateButton : public juce::ToggleButton
{
public:
    /** flag is not used. */
    ZnSimpleStateButton (juce::Button::Listener* listener, const char* data, int size, bool flag);
    ~ZnSimpleStateButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image hoverImage;
    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSimpleStateButton)
};
