#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider whose text may use its own font and colour instead of the
    look's text-slider font and colour. Message thread only. */
class ZnTextSliderBase : public juce::Slider
{
public:
    ZnTextSliderBase() = default;
    ~ZnTextSliderBase() override = default;

    void setTextFont (const juce::Font& font)
    {
        customFont = font;
        useCustomFont = true;
    }

    /** The text font: the custom one, else the look's (dark or white). */
    juce::Font textFont();
    /** The text colour: the custom one, else the look's. */
    juce::Colour textColour();

    bool useCustomColour = false;
    bool useCustomFont = false;
    juce::Font customFont;
    juce::Colour customColour;
};
