/*
 * A 31 ms timer steps the frame while the string vibrates, and paint shows the slice that lies
 * frame times the component's height down the image.
 */
#include "ui/ZnString.h"

ZnString::ZnString (const char* data, int size) : ZnImageControl (data, size)
{
    setInterceptsMouseClicks (false, false);
    startTimer (31);
}

ZnString::~ZnString()
{
    stopTimer();
}

void ZnString::timerCallback()
{
    const int next = vibrating ? (frame + 1) % 3 : 0;
    if (next == frame)
        return;
    frame = next;
    repaint();
}

void ZnString::paint (juce::Graphics& g)
{
    drawFrame (g, frame * getHeight(), getWidth(), getHeight());
}
