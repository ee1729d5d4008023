/*
 * Shows a parameter as a bar picked from a strip of frames, and changes it by horizontal dragging.
 * The value path is that of ZnSliderAndKnob; barFrame() turns the proportion into the frame that
 * paint() draws.
 */
#include "ui/ZnSliderH.h"

#include <cmath>

// The interval argument is ignored and the base always gets 1.0. The frame count is held to at
// least 1 because paint() divides by it.
ZnSliderH::ZnSliderH (juce::Slider::Listener* listener, double, const char* imageData, int imageSize,
                      int frameCount, ZnParameterList* list, int index)
    : ZnKnob (listener, 1.0, imageData, imageSize, list, index, {}, {}), frames (juce::jmax (1, frameCount))
{
    if (imageData != nullptr && imageSize > 0)
        strip = juce::ImageCache::getFromMemory (imageData, imageSize);
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    setMouseDragSensitivity (strip.isValid() ? strip.getWidth() : 100);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

int ZnSliderH::barFrame() const
{
    // With 11 frames and a proportion of 0.26, 10 x 0.26 = 2.6 rounds to frame 3.
    return juce::jlimit (0, frames - 1, (int) std::lround ((frames - 1) * proportion()));
}

void ZnSliderH::mouseDown (const juce::MouseEvent& e)
{
    // Names the base explicitly, so a press handler in ZnKnob would be bypassed.
    ZnSliderAndKnob::mouseDown (e);
}

void ZnSliderH::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void ZnSliderH::paint (juce::Graphics& g)
{
    if (! strip.isValid())
        return;
    const int frameHeight = strip.getHeight() / frames;
    g.setOpacity (isMouseOver() ? 0.75f : 1.0f);
    const int y = (getHeight() - frameHeight) / 2;
    g.drawImage (strip, 0, y, strip.getWidth(), frameHeight, 0, barFrame() * frameHeight, strip.getWidth(), frameHeight);
}
