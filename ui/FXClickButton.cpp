/*
 * Loads a two-frame strip and a hover picture through the image cache, then paints the half that
 * matches the pressed state. paintButton reads the images afresh each time, so an owner that swaps
 * one must call repaint.
 */
#include "ui/FXClickButton.h"

#include "resources/BinaryDataCommon.h"

FXClickButton::FXClickButton (juce::Button::Listener* listener, const char* data, int size, bool showHoverIn)
    : juce::Button ({}), showHover (showHoverIn)
{
    if (listener != nullptr)
        addListener (listener);
    if (data != nullptr)
        image = juce::ImageCache::getFromMemory (data, size);
    hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_37,
                                                  BinaryDataCommon::temp_binary_data_37Size);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FXClickButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Set before either draw, so both images fade together.
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    if (showHover && highlighted && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    if (! image.isValid())
        return;
    const int w = image.getWidth();
    // A strip 40 rows high gives h = 20: up copies rows 0 to 19, down copies rows 20 to 39.
    const int h = image.getHeight() / 2;
    g.drawImage (image, 0, 0, w, h, 0, down ? h : 0, w, h);
}
