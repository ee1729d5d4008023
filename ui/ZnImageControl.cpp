/*
 * Fetches an embedded image strip through JUCE's shared cache and draws single frames and captions
 * from it.
 */
#include "ui/ZnImageControl.h"

ZnImageControl::ZnImageControl (const char* data, int size)
{
    if (data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
}

void ZnImageControl::drawCaption (juce::Graphics& g, const juce::String& text, int w, int h, int justification) const
{
    g.setFont (captionFont);
    g.setColour (captionColour);
    g.drawText (text, juce::Rectangle<float> ((float) captionX, (float) captionY, (float) w, (float) h),
                juce::Justification (justification), false);
}

void ZnImageControl::drawFrame (juce::Graphics& g, int y, int w, int h) const
{
    // Frames are stacked vertically, so y selects the frame; an invalid image or empty size draws
    // nothing.
    if (image.isValid() && w > 0 && h > 0)
        g.drawImage (image, 0, 0, w, h, 0, y, w, h);
}
