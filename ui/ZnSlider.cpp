/*
 * Paints the thumb of a parameter slider at the place given by proportion(). Binding, dragging and
 * value updates come from ZnSliderAndKnob; this class adds only the drawing and its two layout
 * flags.
 */
#include "ui/ZnSlider.h"

ZnSlider::ZnSlider (juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                    ZnParameterList* list, int id, bool verticalIn, bool twoState)
    : ZnSliderAndKnob (listener, interval, imageData, imageSize, list, id, {}, {}),
      vertical (verticalIn), twoStateThumb (twoState)
{
}

void ZnSlider::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    g.setOpacity (isMouseOver() ? 0.75f : 1.0f);
    const int thumbHeight = twoStateThumb ? image.getHeight() / 2 : image.getHeight();
    const int sy = (twoStateThumb && isMouseButtonDown()) ? image.getHeight() / 2 : 0;
    const double p = proportion();
    if (vertical)
    {
        // The travel is the height less the thumb, which keeps the thumb inside. With height 120,
        // thumb 20 and p 0.25, y is 100 x 0.75 = 75.
        const int y = (int) ((getHeight() - thumbHeight) * (1.0 - p));
        g.drawImage (image, 0, y, image.getWidth(), thumbHeight, 0, sy, image.getWidth(), thumbHeight);
    }
    else
    {
        const int x = (int) ((getWidth() - image.getWidth()) * p);
        g.drawImage (image, x, 0, image.getWidth(), thumbHeight, 0, sy, image.getWidth(), thumbHeight);
    }
}
