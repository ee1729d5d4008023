/*
 * Reports a press to the listener straight from mouseDown and paints from its own pressed and
 * hovered flags. The mouse overrides do not call those of juce::Button, so the framework's click
 * handling plays no part in mouse input, and paintButton ignores the state it is handed.
 */
#include "ui/ZnDStateButton.h"

#include "resources/BinaryDataCommon.h"

ZnDStateButton::ZnDStateButton (juce::Button::Listener* listenerIn, const void* data, int size)
    : juce::Button ({}), listener (listenerIn)
{
    // This does not double the report of a mouse press, because the framework never sees the press
    // and mouseDown calls the listener itself.
    if (listener != nullptr)
        addListener (listener);
    if (data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
    if (! image.isValid())
        return;
    const int w = image.getWidth(), h = image.getHeight() >> 1;
    upperFrame = image.getClippedImage ({ 0, 0, w, h });
    lowerFrame = image.getClippedImage ({ 0, h, w, h });
    if (w == 27)
        hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_464,
                                                      BinaryDataCommon::temp_binary_data_464Size);
    else if (w == 26)
        hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_463,
                                                      BinaryDataCommon::temp_binary_data_463Size);
}

void ZnDStateButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ZnDStateButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ZnDStateButton::mouseDown (const juce::MouseEvent&)
{
    // Set before the callback, so a listener that reads the flag already finds the button pressed.
    pressed = true;
    if (listener != nullptr)
        listener->buttonClicked (this);
    repaint();
}

void ZnDStateButton::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void ZnDStateButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (hovered && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    const auto& frame = pressed ? lowerFrame : upperFrame;
    if (frame.isValid())
        g.drawImageAt (frame, 0, 0);
}
