/*
 * Moves the player's pitch-bend parameter along a list of bend points, one step per onHit call.
 * Each call looks up the last point reached, then waits, interpolates towards the next point or
 * writes the final value and returns true.
 */
#include "tab/ZnTabBendModule.h"

#include "tab/ZnTabPlayer.h"

#include <algorithm>
#include <cmath>

namespace
{
double logCurve (double v) noexcept
{
    return v == 0.0 ? 0.0 : std::copysign (std::log1p (std::abs (v)), v);
}

float clampBend (double value) noexcept
{
    return std::isfinite (value) ? (float) std::clamp (value, -1.0, 1.0) : 0.0f;
}
} // namespace

float ZnTabBendModule::interpolate (const ZnTabBendPoint& a, const ZnTabBendPoint& b, double t) noexcept
{
    const double span = (double) b.position - (double) a.position;
    // Points at the same position skip the division and take b's value.
    const double u = span > 0.0 ? std::clamp ((t - a.position) / span, 0.0, 1.0) : 1.0;
    const double fa = logCurve (a.value);
    // Halfway from 0 to 8 this gives 2, not 4: log1p turns 8 into ln 9, half of that is ln 3, and
    // expm1 returns 2.
    const double x = fa + (logCurve (b.value) - fa) * u;
    const double w = x == 0.0 ? 0.0 : std::copysign (std::expm1 (std::abs (x)), x);
    return clampBend (w / 24.0);
}

bool ZnTabBendModule::onHit()
{
    const auto& points = note.effect.bendPoints;
    if (player == nullptr || points.empty())
        return true;
    const double t = stepCount;

    int i = -1;
    for (int k = 0; k < (int) points.size(); ++k)
        if ((double) points[(size_t) k].position <= t)
            i = k;

    if (i < 0)
    {
        if (t > 1200.0)
            return true;
        stepCount += 1.0;   // before the first point: wait for it
        return false;
    }
    if (i == (int) points.size() - 1)
    {
        player->setParam (pitchBendId, clampBend (points[(size_t) i].value / 24.0));
        return true;
    }
    if (((int64_t) t) % 8 == 0)
        player->setParam (pitchBendId, interpolate (points[(size_t) i], points[(size_t) i + 1], t));
    stepCount += 1.0;
    return false;
}
