#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle drawn from two halves (off, on) that reports clicks but never
    toggles itself: its owner sets the state. Message thread only. */
class FXRadioButton : public juce::ToggleButton
{
public:
    FXRadioButton (juce::Button::Listener* listener, const char* data, int size);
    ~FXRadioButton() override = default;

    void paint (juce::Graphics&) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXRadioButton)
};
