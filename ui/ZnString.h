#pragma once

#include "ui/ZnImageControl.h"

/** One bass string of the fretboard view: cycles its three frames every
    31 ms while vibrating, back to frame 0 (one repaint) when it stops.
    Clicks pass through. Message thread only. */
class ZnString : public juce::Component, public ZnImageControl, private juce::Timer
{
public:
    ZnString (const char* data, int size);
    ~ZnString() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    int frame = 0;
    bool vibrating = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnString)
};
