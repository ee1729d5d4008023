#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/SingleAllocator.h"
#include "ui/VLabel.h"
#include "ui/ZnTextSliderBase.h"

/** A parameter value shown as text (with its unit) over an optional
    two-frame background. Vertical drag, 100 pixels for the whole range
    (linear, or over the decades in log mode); a click without a drag opens
    an inline editor; right/Alt and Ctrl presses follow the bound-control
    conventions. Reports to its listener synchronously (drag started, value
    changed, drag ended); never writes the parameter. An inactive slider
    shows "--" and ignores presses, drags and clicks. Message thread only. */
class ZnTextSlider : public ZnTextSliderBase, public juce::Label::Listener, public ZnAutomationControl
{
public:
    ZnTextSlider (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                  ZnParameterList* list, int id, const juce::String& name, bool logScale);
    ~ZnTextSlider() override;

    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void update() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets the shown unit and the editor's unit together. */
    void setUnit (const juce::String& unit);

    /** The value as shown: fixed with `decimals` places, or truncated. */
    juce::String valueText() const;

    /** Places after the point of interval printed with six significant digits. */
    static int decimalsFor (double interval);

    /** The leading decimal number of text (sign, digits, point), 0 when none. */
    static double leadingNumber (const juce::String& text);

    SingleAllocator<VLabel> valueEditor;
    bool dragging = false;
    double valueOnDown = 0.0;
    /** The change since mouse down, not limited to the range: the drag's
        proportion times the range width (log mode: the unlimited value
        minus the value at the press), or the typed number minus the value
        before. Kept until the next press or typed entry. */
    double changeSinceDown = 0.0;
    bool movedVertically = false;
    double logValueOnDown = 0.0;
    juce::Slider::Listener* listener;
    bool logScale;
    float logMin = 0.0f;
    float logMax = 0.0f;
    int decimals = 0;
    bool editing = false;
    bool active = true;
    bool mouseDownHandled = false;
    bool showValueWhenInactive = false;
    juce::Image background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTextSlider)
};
