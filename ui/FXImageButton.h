#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button drawn as one image, with no hover, pressed or disabled look;
    a click calls the stored listener directly. Message thread only. */
class FXImageButton : public juce::Button
{
public:
    FXImageButton (juce::Button::Listener* listener, const char* data, int size);
    ~FXImageButton() override = default;

    void clicked() override;
    void paintButton (juce::Graphics&, bool, bool) override;

    juce::Image image;
    juce::Button::Listener* listener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXImageButton)
};
