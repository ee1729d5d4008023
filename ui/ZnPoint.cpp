/*
 * Cuts an image strip into an upper normal frame and a lower active one; null or undecodable data
 * leaves both invalid.
 */
#include "ui/ZnPoint.h"

ZnPoint::ZnPoint (const char* imageData, int imageSize)
{
    const auto strip = imageData != nullptr ? juce::ImageCache::getFromMemory (imageData, imageSize) : juce::Image();
    if (! strip.isValid())
        return;
    const int w = strip.getWidth(), h = strip.getHeight() / 2;
    normalFrame = strip.getClippedImage ({ 0, 0, w, h });
    activeFrame = strip.getClippedImage ({ 0, h, w, h });
    radius = w / 2;
}
