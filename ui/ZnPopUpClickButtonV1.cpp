/*
 * Adds a hover image and a hand cursor to the pop-up button and paints it in layers: hover image,
 * button frame, then caption.
 */
#include "ui/ZnPopUpClickButtonV1.h"

#include "resources/BinaryDataCommon.h"

ZnPopUpClickButtonV1::ZnPopUpClickButtonV1 (juce::Button::Listener* listener, const char* data, int size,
                                            const juce::String* items, int count)
    : ZnPopUpClickButton (listener, data, size, items, count)
{
    hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_37,
                                                  BinaryDataCommon::temp_binary_data_37Size);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ZnPopUpClickButtonV1::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth(), h = getHeight();
    // Set before the images are drawn, so that a disabled button's hover image and frame both
    // fade.
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    if (highlighted && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    // The pressed frame starts halfway down: row 30 of a 60-row image.
    if (image.isValid())
        drawFrame (g, down ? image.getHeight() / 2 : 0, w, h);
    drawCaption (g, getButtonText(), w, h, juce::Justification::centred);
}
