#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rating cell of the preset tables: 0..5 stars, set by dragging
    sideways (one star per fifth of the strip width) and cleared by a right
    or Alt click; each change sends a change message. Message thread only. */
class ZnStarsV1 : public juce::Component, public juce::ChangeBroadcaster
{
public:
    explicit ZnStarsV1 (juce::ChangeListener* listener);
    ~ZnStarsV1() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;

    juce::Image image;
    int rating = 0;
    int row = 0;
    int ratingAtPress = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnStarsV1)
};
