/*
 * Computes one step of a bend curve per clock hit and writes it to parameter 19. onHit turns
 * stepCount into a position from 0 to 1, holds the end values outside the points and interpolates
 * between them; at step 1,200 it reports the clock finished.
 */
#include "engine/ZnAutoPitchWheelV1.h"

#include "engine/ZnPluginExtAPI.h"

#include <algorithm>
#include <cmath>

bool ZnAutoPitchWheelV1::onHit()
{
    const double k = stepCount;
    const double b = k / 1200.0;
    if (b >= 1.0)
        return true;

    const int count = std::clamp<int> (pointCount, 1, (int) points.size());
    const auto valueOf = [] (int32_t v) { return (double) std::max (v, 0); };   // ln(v + 1) needs v > -1
    bool found = false;
    double value = 0.0;
    if (b <= points[0].pointPosition)
    {
        value = valueOf (points[0].pointValue) * 0.25;
        found = true;
    }
    else if (b >= points[(size_t) count - 1].pointPosition)
    {
        value = valueOf (points[(size_t) count - 1].pointValue) * 0.25;
        found = true;
    }
    else if (((int64_t) k) % 8 == 0)
    {
        for (int i = 0; i + 1 < count; ++i)
        {
            const auto& p = points[(size_t) i];
            const auto& q = points[(size_t) i + 1];
            // The strict upper bound means a chosen segment has length, so the division below is
            // never by zero.
            if (p.pointPosition <= b && b < q.pointPosition)
            {
                const double f = (b - p.pointPosition) / (q.pointPosition - p.pointPosition);
                const double a = std::log (valueOf (p.pointValue) + 1.0), c = std::log (valueOf (q.pointValue) + 1.0);
                // Halfway from value 0 to 3 this gives (2 - 1) * 0.25 = 0.25, where a straight
                // line would give 0.375.
                value = (std::exp (a + f * (c - a)) - 1.0) * 0.25;
                found = true;
                break;
            }
        }
    }
    if (found && extApi != nullptr)
        extApi->setParameterFromAudio (19, (float) value);
    stepCount += 1.0;
    return false;
}

void ZnAutoPitchWheelV1::turnOff()
{
    isOn = false;
    if (extApi != nullptr)
        extApi->setParameterFromAudio (19, 0.0f);
}
