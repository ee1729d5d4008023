#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A push button drawn from a two-frame strip (up above, down below); an
    optional hover image is drawn under the strip while the mouse is over it.
    Half opacity while disabled; no text. Reports clicks to its listener on
    release. Message thread only. */
class FXClickButton : public juce::Button
{
public:
    /** data/size: the strip (PNG); null gives a button that draws nothing.
        The 26 x 26 glow is loaded as the hover image whatever showHover is;
        owners may replace hoverImage. */
    FXClickButton (juce::Button::Listener* listener, const char* data, int size, bool showHover);
    ~FXClickButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Image image;
    juce::Image hoverImage;
    bool showHover;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXClickButton)
};
