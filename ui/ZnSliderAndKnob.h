#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnImageControl.h"

/** A juce::Slider bound to a parameter, drawn by subclasses from an image
    strip: vertical drag, 100 pixels for the full range, snapped to the
    interval; range, value and tooltip come from the parameter. A press with
    right/Alt on a host-visible parameter opens the controller assignment
    window; Ctrl on a resettable one sets the default with asynchronous
    notification; every press then starts the framework drag. The slider
    never writes its parameter: its listener does, with the gesture bracket.
    Message thread only. */
class ZnSliderAndKnob : public juce::Slider, public ZnImageControl, public ZnAutomationControl
{
public:
    ZnSliderAndKnob (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                     ZnParameterList* list, int id, juce::String text1, juce::String text2);
    ~ZnSliderAndKnob() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void update() override;

    /** (value - minimum) / (maximum - minimum), 0 when the range is empty. */
    double proportion() const;

    juce::String text1;
    juce::String text2;

protected:
    /** Opens the assignment window or resets to the default as a press with
        these modifiers asks; true when the assignment window was opened. */
    bool applyPressConventions (const juce::MouseEvent&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSliderAndKnob)
};
