#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A two-channel meter drawn as two bars cut from one image (top row the
    0 dB end) over a fixed -60..0 dB scale: bottom-up for levels, hanging
    from the top for gain reduction. The owner writes the levels (dB) and
    repaints; nothing is smoothed here. Message thread only. */
class FXMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    FXMeter (const juce::Image& image, float initialLevel);
    ~FXMeter() override = default;

    void paint (juce::Graphics&) override;

    /** Rows of the bar hidden above the shown part for level v (0..H). */
    int hiddenRows (float v) const;

    float level1;
    float level2;
    int imageWidth;
    int imageHeight;
    juce::Image image;
    bool bottomUp = true;
    const float floorDb = -60.0f;
    const float topDb = 0.0f;
    const float perDb = 1.0f / 60.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXMeter)
};
