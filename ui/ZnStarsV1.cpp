/*
 * Lets the user set a star rating by dragging, and draws it as one frame of a six-frame strip. A
 * press stores the starting rating, and drags are measured from that press rather than from the
 * last move. Changes go out as change messages.
 */
#include "ui/ZnStarsV1.h"

#include "resources/BinaryDataCommon.h"

#include <cmath>

ZnStarsV1::ZnStarsV1 (juce::ChangeListener* listener)
{
    if (listener != nullptr)
        addChangeListener (listener);
    image = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_472,
                                             BinaryDataCommon::temp_binary_data_472Size);
    // One frame for each rating from 0 to 5.
    setSize (image.getWidth(), image.getHeight() / 6);
}

void ZnStarsV1::mouseDown (const juce::MouseEvent& e)
{
    ratingAtPress = rating;
    if (rating != 0 && (e.mods.isRightButtonDown() || e.mods.isAltDown()))
    {
        rating = 0;
        sendChangeMessage();
        repaint();
    }
}

void ZnStarsV1::mouseDrag (const juce::MouseEvent& e)
{
    const int dx = juce::roundToInt (e.position.x - e.getMouseDownPosition().x);
    // Without a strip there is no width to divide by: no rating to drag.
    if (dx == 0 || image.getWidth() <= 0)
        return;
    // On a strip 100 wide, dragging 30 right from 2 stars gives 1.5, rounded to 2, so 4 stars.
    const int stars = (int) std::round ((float) dx * 5.0f / (float) image.getWidth()) + ratingAtPress;
    const int next = juce::jlimit (0, 5, stars);
    // Moves within the same star send no message and cause no repaint.
    if (next == rating)
        return;
    rating = next;
    sendChangeMessage();
    repaint();
}

void ZnStarsV1::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    const int h = image.getHeight() / 6;
    g.setOpacity (1.0f);
    g.drawImage (image, 0, 0, image.getWidth(), h, 0, rating * h, image.getWidth(), h);
}
