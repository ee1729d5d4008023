/*
 * Draws a single image in every state and passes each click to one stored listener.
 */
#include "ui/FXImageButton.h"

FXImageButton::FXImageButton (juce::Button::Listener* listenerIn, const char* data, int size)
    : juce::Button ({}), listener (listenerIn)
{
    if (data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
}

void FXImageButton::clicked()
{
    // The constructor does not call addListener; this call delivers the click. The pointer must
    // stay valid while the button can be clicked.
    if (listener != nullptr)
        listener->buttonClicked (this);
}

void FXImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}
