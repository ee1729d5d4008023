/*
 * Cuts two bars from one image, one at the left edge and one flush with the right, each by its own
 * level. hiddenRows turns decibels into rows, and paint applies them from the end that bottomUp
 * selects.
 */
#include "ui/FXMeter.h"

FXMeter::FXMeter (const juce::Image& img, float initialLevel)
    : level1 (initialLevel), level2 (initialLevel), imageWidth (img.getWidth()), imageHeight (img.getHeight()), image (img)
{
}

int FXMeter::hiddenRows (float v) const
{
    // For a 100-row image, -30 dB gives -50, returned as 50 hidden rows. Levels above 0 dB hide
    // none.
    const int e = v <= floorDb ? -imageHeight : (int) ((float) imageHeight * ((v - topDb) * perDb));
    return -juce::jmin (e, 0);
}

void FXMeter::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    const int w = imageWidth, h = imageHeight;
    const int xs[] { 0, getWidth() - w };
    const float levels[] { level1, level2 };
    for (int i = 0; i < 2; ++i)
    {
        const int d = hiddenRows (levels[i]);
        if (bottomUp)
        {
            if (h - d > 0)
                g.drawImage (image, xs[i], d, w, h - d, 0, d, w, h - d);
        }
        else
        {
            // Here the hidden count is the length drawn: -15 dB on 100 rows draws the top 25.
            const int a = juce::jmin (d, h);
            if (a > 0)
                g.drawImage (image, xs[i], 0, w, a, 0, 0, w, a);
        }
    }
}
