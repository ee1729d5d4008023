#pragma once

#include "ui/ZnSliderAndKnob.h"

/** A thumb image moved along a track that the owner's background draws;
    the maximum at the top (vertical) or the right (horizontal). A two-state
    thumb shows its lower half while pressed. 0.75 opacity while hovered.
    Message thread only. */
class ZnSlider : public ZnSliderAndKnob
{
public:
    ZnSlider (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
              ZnParameterList* list, int id, bool vertical = true, bool twoStateThumb = false);
    ~ZnSlider() override = default;

    void paint (juce::Graphics&) override;

    bool vertical;
    bool twoStateThumb;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSlider)
};
