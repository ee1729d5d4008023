#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button over an image strip of one frame (shown only on hover), two
    frames (normal, down) or three frames (normal, hover, down); the frame
    height is the component height. The translated button text is drawn over
    it. Uses the white look. Message thread only. */
class FXClickTextButton : public juce::TextButton
{
public:
    FXClickTextButton (juce::Button::Listener* listener, const char* data, int size);
    ~FXClickTextButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** Owners set the colour and the flag together. */
    void setTextColour (juce::Colour c) { textColour = c; textColourSet = true; repaint(); }

    juce::Image image;
    bool textColourSet = false;
    juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXClickTextButton)
};
