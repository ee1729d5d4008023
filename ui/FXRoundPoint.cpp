/*
 * Draws the frame chosen by the highlighted flag; changing the flag needs a repaint.
 */
#include "ui/FXRoundPoint.h"

void FXRoundPoint::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    const auto& frame = highlighted ? highlightedFrame : normalFrame;
    if (frame.isValid())
        g.drawImageAt (frame, 0, 0);
}
