#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Several thumbs on one horizontal track editing an external, strictly
    decreasing list of integers 1..127 in place (127 at the left edge). The
    list is owned elsewhere and must outlive the component; nothing is
    notified when it changes. Ctrl-press resets the list. Message thread. */
class ZnMultipleSlidersV1 : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** thumbImages: one two-half strip per thumb (normal above, hovered below). */
    ZnMultipleSlidersV1 (std::vector<int>* values, juce::Array<juce::Image> thumbImages);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Left edge of thumb i in pixels. */
    int thumbPosition (int i) const;

    int hoverIndex = -1;
    std::vector<int>* values;
    juce::Array<juce::Image> thumbImages;
    int thumbWidth = 0;
    int lastMouseX = 0;
    int grabOffset = 0;

private:
    int span() const { return getWidth() - thumbWidth; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnMultipleSlidersV1)
};
