/*
 * Adds to the knob's press and release so that the linked labels are visible just between the two.
 */
#include "ui/ZnTuner.h"

ZnTuner::ZnTuner (juce::Slider::Listener* listener, double, const char* imageData, int imageSize,
                  ZnParameterList* list, int id)
    : ZnKnob (listener, 1.0, imageData, imageSize, list, id, {}, {})
{
    setMouseDragSensitivity (20);
}

void ZnTuner::showLabels (bool visible)
{
    for (auto* label : linkedLabels)
        if (label != nullptr)
            label->setVisible (visible);
}

void ZnTuner::mouseDown (const juce::MouseEvent& e)
{
    ZnKnob::mouseDown (e);
    showLabels (true);
    sendChangeMessage();
}

void ZnTuner::mouseUp (const juce::MouseEvent& e)
{
    // The release goes straight to juce::Slider, unlike the press, which goes through ZnKnob.
    juce::Slider::mouseUp (e);
    showLabels (false);
}
