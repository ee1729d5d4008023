/*
 * Turns the angle of a click about the centre into a sector index, flips that sector's flag in the
 * caller's array and draws the strip frames of the set flags over the background.
 */
#include "ui/ZnCircle.h"

#include <cmath>

ZnCircle::ZnCircle (juce::Image bg, juce::Image s, int n, bool* f, double degrees)
    : background (std::move (bg)), strip (std::move (s)), numSectors (n), flags (f), degreesPerSector (degrees)
{
}

int ZnCircle::sectorAt (juce::Point<float> p) const
{
    if (numSectors <= 0 || degreesPerSector <= 0.0)
        return -1;
    const double angle = juce::radiansToDegrees (std::atan2 ((double) p.y - getHeight() / 2, (double) p.x - getWidth() / 2));
    // Twelve o'clock is -90 degrees here; adding 450 makes it 360 and keeps the sum positive
    // before the cast truncates. With 12 sectors of 30 degrees, 15 - 90 + 450 = 375 gives 12,
    // which the modulo turns into 0.
    const int sector = (int) ((0.5 * degreesPerSector + angle + 450.0) / degreesPerSector);
    return ((sector % numSectors) + numSectors) % numSectors;
}

void ZnCircle::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || flags == nullptr)
        return;
    const int sector = sectorAt (e.position);
    if (sector < 0)
        return;
    flags[sector] = ! flags[sector];
    repaint();
    sendChangeMessage();
}

void ZnCircle::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    if (flags == nullptr || ! strip.isValid())
        return;
    const int w = getWidth(), h = getHeight();
    for (int i = 0; i < numSectors; ++i)
        if (flags[i])
            g.drawImage (strip, 0, 0, w, h, 0, i * h, w, h);
}
