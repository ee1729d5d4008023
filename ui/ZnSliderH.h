#pragma once

#include "ui/ZnKnob.h"

/** A thin horizontal bar bound to a parameter: frame
    round((frames - 1) x proportion) of a strip of `frames` bars, centred
    vertically; horizontal drag, the strip's width in pixels for the full
    range. Message thread only. */
class ZnSliderH : public ZnKnob
{
public:
    ZnSliderH (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
               int frameCount, ZnParameterList* list, int index);
    ~ZnSliderH() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The frame the current value shows. */
    int barFrame() const;

    juce::Image strip;
    int frames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSliderH)
};
