/*
 * Springs the knob back on release: a range of 0 to 100 returns to 50.
 */
#include "editor/ZnBender.h"

void ZnBender::mouseUp (const juce::MouseEvent& e)
{
    setValue ((getMinimum() + getMaximum()) / 2.0, juce::sendNotificationSync);
    ZnKnob::mouseUp (e);
}
