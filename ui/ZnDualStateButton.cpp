/*
 * Picks the image by toggle state and the half of it by mouse state, while juce::ToggleButton does
 * the toggling and reporting.
 */
#include "ui/ZnDualStateButton.h"

ZnDualStateButton::ZnDualStateButton (juce::Button::Listener* listener, juce::Image off, juce::Image on)
    : offImage (std::move (off)), onImage (std::move (on))
{
    if (listener != nullptr)
        addListener (listener);
    setSize (offImage.getWidth(), offImage.getHeight() >> 1);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ZnDualStateButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& img = getToggleState() ? onImage : offImage;
    if (! img.isValid())
        return;
    const int w = img.getWidth();
    const int h = img.getHeight() >> 1;
    int half = 0;
    // A hover image takes over the highlight, which frees the lower half to mean pressed. Without
    // one the lower half means highlighted, and a press has no look of its own.
    if (hoverImage.isValid())
    {
        if (highlighted)
            g.drawImageAt (hoverImage, 0, 0);
        half = down ? 1 : 0;
    }
    else
    {
        half = highlighted ? 1 : 0;
    }
    g.drawImage (img, 0, 0, w, h, 0, half * h, w, h);
}
