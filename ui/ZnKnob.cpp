/*
 * Draws the knob by turning the slider's proportion into a filmstrip frame and passing that
 * frame's offset to drawFrame.
 */
#include "ui/ZnKnob.h"

ZnKnob::ZnKnob (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                ZnParameterList* list, int id, juce::String t1, juce::String t2)
    : ZnSliderAndKnob (listener, interval, imageData, imageSize, list, id, t1, t2)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

int ZnKnob::currentFrame() const
{
    const int h = getHeight();
    const int frames = (image.isValid() && h > 0) ? image.getHeight() / h : 0;
    if (frames <= 1)
        return 0;
    // A 6400 high strip on a 64 high knob has 100 frames, so proportion 0.5 gives 49.5, cut to
    // frame 49.
    return juce::jlimit (0, frames - 1, (int) ((frames - 1) * proportion()));
}

void ZnKnob::paint (juce::Graphics& g)
{
    g.setOpacity ((! isEnabled() || isMouseOver()) ? 0.75f : 1.0f);
    drawFrame (g, currentFrame() * getHeight(), getWidth(), getHeight());
}
