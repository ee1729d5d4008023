#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The image mix-in of every image-strip widget: the decoded strip and the
    caption style. Images come from juce::ImageCache, so widgets built from
    the same resource share one decoded image. Message thread only. */
class ZnImageControl
{
public:
    /** data/size: an embedded PNG strip; null data leaves the image null. */
    ZnImageControl (const char* data, int size);
    virtual ~ZnImageControl() = default;

    juce::Image image;
    juce::Font captionFont { "Helvetica", 8.5f, juce::Font::plain };
    juce::Colour captionColour { 0xffffffff };
    int captionX = 0;
    int captionY = 0;
    int captionJustification = juce::Justification::centred;

    /** Draws text with the caption font and colour into (captionX, captionY,
        w, h) with the given justification, without ellipsis. */
    void drawCaption (juce::Graphics& g, const juce::String& text, int w, int h, int justification) const;

    /** Copies one frame of the strip unscaled: source (0, y, w, h) to (0, 0). */
    void drawFrame (juce::Graphics& g, int y, int w, int h) const;
};
