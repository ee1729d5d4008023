/*
 * Converts between a point's pixel position and its ring and pan, both measured from one centre.
 * The distance is quantised to a ring, the angle is kept, and positionOf() reverses snapTo() up to
 * whole-pixel rounding.
 */
#include "fxui/FanSector.h"

#include <cmath>

bool FanSector::snapTo (juce::Point<int>& point, int& slapIndex, float& pan) noexcept
{
    if (point.y >= bottom)
        return false;
    const float d = std::hypot ((float) point.x - centreX, (float) point.y - centreY);
    // Distance 60 gives round (2.4) - 1 = 1, so radius 48.5; under half a step the result is -1,
    // which the limit makes 0.
    slapIndex = juce::jlimit (0, (int) ringRadii.size() - 1, (int) std::round (d / ringStep) - 1);

    const int x = point.x;
    const int y = (int) std::min (centreY, (float) point.y);
    const double pi = juce::MathConstants<double>::pi;
    double angle;
    if (x == (int) centreX)
        angle = pi / 2.0;
    else if (y == (int) centreY)
        angle = (float) x > centreX ? pi : 0.0;
    else
    {
        // Negative left of the centre, positive right of it; the next line maps both to 0 (left)
        // .. pi (right). (100, 100) gives about 0.783, so pan -50.
        const float a = std::atan ((centreY - (float) y) / ((float) x - centreX));
        angle = a >= 0.0f ? pi - a : -a;
    }
    pan = (float) (angle / pi * 200.0 - 100.0);
    const double r = ringRadii[(size_t) slapIndex];
    point = { (int) std::round ((double) centreX - r * std::cos (angle)), (int) std::round ((double) centreY - r * std::sin (angle)) };
    return true;
}

juce::Point<int> FanSector::positionOf (int slapIndex, float pan) noexcept
{
    const float angle = (pan + 100.0f) * 0.005f * juce::MathConstants<float>::pi;
    const float r = ringRadii[(size_t) juce::jlimit (0, (int) ringRadii.size() - 1, slapIndex)];
    return { (int) std::round (centreX - std::cos (angle) * r), (int) std::round (centreY - std::sin (angle) * r) };
}
