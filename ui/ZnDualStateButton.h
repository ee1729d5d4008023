#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle drawn from two images, off and on, each of two halves (normal,
    highlighted or down). Sizes itself to the off image's width by half its
    height, keeping its position. Toggles on click, then reports. Message
    thread only. */
class ZnDualStateButton : public juce::ToggleButton
{
public:
    ZnDualStateButton (juce::Button::Listener* listener, juce::Image off, juce::Image on);
    ~ZnDualStateButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image offImage;
    juce::Image onImage;
    juce::Image hoverImage;   // null at construction; owners may set it

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnDualStateButton)
};
