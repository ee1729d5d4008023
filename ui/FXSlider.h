#pragma once

#include "ui/ZnSlider.h"

/** The effect views' vertical fader: a thumb image over the view's own
    track. Only a press on the thumb starts a drag; the full travel (height
    minus thumb height) covers the whole range, upwards raising the value.
    Drags call the listener directly (sliderDragStarted on the grab,
    sliderValueChanged per step, sliderDragEnded on every release). Ctrl /
    right / Alt presses follow the bound-control conventions. Message thread
    only. */
class FXSlider : public ZnSlider
{
public:
    FXSlider (juce::Slider::Listener* listener, double step, const char* imageData, int imageSize,
              ZnParameterList* list, int index);
    ~FXSlider() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The thumb's top in pixels for the current value. */
    int thumbTop() const;

    int travel_ = 0;
    bool grabbed_ = false;
    double dragStartValue_ = 0.0;
    juce::Slider::Listener* listener_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXSlider)
};
