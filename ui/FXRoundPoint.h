#pragma once

#include "ui/ZnTransparentComponent.h"

/** A graph handle showing the normal or highlighted half of a point strip;
    its mouse events go to the graph. The owner cuts the frames and sizes
    it. Message thread only. */
class FXRoundPoint : public ZnTransparentComponent
{
public:
    using ZnTransparentComponent::ZnTransparentComponent;
    ~FXRoundPoint() override = default;

    void paint (juce::Graphics&) override;
    void resized() override { repaint(); }

    juce::Image strip;
    juce::Image normalFrame;
    juce::Image highlightedFrame;
    bool highlighted = false;
};
