#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible handle that hands its mouse moves, presses, drags, releases
    and double clicks to its parent, in the parent's coordinates, so that a
    graph does all the work. Events without a parent are dropped. Message
    thread only. */
class ZnTransparentComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    ZnTransparentComponent (int width, int height);
    ~ZnTransparentComponent() override = default;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTransparentComponent)
};
