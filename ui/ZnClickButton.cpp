/*
 * Paints a two-frame push button with its caption and leaves click handling to juce::Button, which
 * reports to the listener added at construction.
 */
#include "ui/ZnClickButton.h"

ZnClickButton::ZnClickButton (juce::Button::Listener* listener, const char* data, int size, juce::String text)
    : juce::Button ({}), ZnImageControl (data, size)
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ZnClickButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth(), h = getHeight();
    // Without a hover image, highlighting lowers the opacity for what is drawn next instead.
    if (highlighted && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    else if (highlighted)
        g.setOpacity (0.75f);
    if (image.isValid())
        drawFrame (g, down ? image.getHeight() / 2 : 0, w, h);
    drawCaption (g, getButtonText(), w, h, juce::Justification::centred);
}
