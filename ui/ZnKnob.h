#pragma once

#include "ui/ZnSliderAndKnob.h"

/** A knob drawn as one frame of a vertical filmstrip: frame
    trunc((frames - 1) x proportion), frames = strip height / component
    height. 0.75 opacity while disabled or hovered. Message thread only. */
class ZnKnob : public ZnSliderAndKnob
{
public:
    ZnKnob (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
            ZnParameterList* list, int id, juce::String text1, juce::String text2);
    ~ZnKnob() override = default;

    void paint (juce::Graphics&) override;

    /** The frame the current value shows; 0 without a strip. */
    int currentFrame() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnKnob)
};
