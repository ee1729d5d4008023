#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A round selector of N sectors, each toggled by a click: sector 0 is
    centred at twelve o'clock, the others follow clockwise. The flags are
    owned elsewhere (the dice panel's scale flags) and toggled in place; a
    change message follows every toggle. Message thread only. */
class ZnCircle : public juce::Component, public juce::ChangeBroadcaster
{
public:
    /** strip: N frames of this component's size stacked vertically, frame i
        showing sector i lit. flags: N bools, not owned. */
    ZnCircle (juce::Image background, juce::Image strip, int numSectors, bool* flags, double degreesPerSector);

    /** The sector under a point of this component. */
    int sectorAt (juce::Point<float> p) const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Image background;
    juce::Image strip;
    int numSectors;
    bool* flags;
    double degreesPerSector;

private:
    JUCE_DECLARE_NON_COPYABLE (ZnCircle)
};
