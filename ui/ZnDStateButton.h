#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A push button that reports its click at the press (once per press, none
    at the release), drawn from two halves (normal, pressed) with a hover
    backdrop chosen by the strip width (27 or 26 pixels; none otherwise).
    Message thread only. */
class ZnDStateButton : public juce::Button
{
public:
    ZnDStateButton (juce::Button::Listener* listener, const void* data, int size);
    ~ZnDStateButton() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool, bool) override;

    juce::Image image;
    juce::Image upperFrame;
    juce::Image lowerFrame;
    juce::Image hoverImage;
    bool pressed = false;
    bool hovered = false;
    juce::Button::Listener* listener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnDStateButton)
};
