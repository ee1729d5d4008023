/*
 * Lays out and draws a five-point envelope with a hold stage and a sustain given in percent. The
 * design table sets up the base curve, two linear conversions link percent and pixel height, and
 * envelopePath() plots attack, hold, decay and a level tail of imageWidth pixels; there is no
 * release stage.
 */
#include "ui/ZnAHDSCurve.h"

#include <cmath>

namespace
{
ZnEnvelopeCurve::Design ahdsDesign()
{
    ZnEnvelopeCurve::Design d;
    d.levelPoint = 4;
    d.imageItems = { 565, 563, 564, 562, 561 };
    d.initialPoints = { { { 40, 0 }, { 100, 90 }, { 180, 90 }, { 300, 30 }, { 300, 30 } } };
    // The sixth name is never shown.
    d.names = { "EnvStart", "EnvAtt", "EnvHold", "EnvDec", "EnvSus", "EnvRel" };
    d.steps = { 1.0, 1.0, 1.0, 1.0, 1.0 };
    d.units = { "ms", "ms", "ms", "ms", "%" };
    d.labelWidth = 60;
    d.sliderX = 75;
    return d;
}
} // namespace

ZnAHDSCurve::ZnAHDSCurve (ZnPluginExtAPI* api, ZnParameterList* list, int firstId)
    : ZnEnvelopeCurve (api, list, firstId, ahdsDesign())
{
    // The base constructor cannot reach these overrides, so positions are computed once it has
    // run.
    updatePositionFromValue();
}

float ZnAHDSCurve::heightFromLevel (float value, float minimum) const
{
    return value == minimum ? 0.0f : value * 0.01f * graphHeight;
}

float ZnAHDSCurve::levelFromHeight (float height) const
{
    return height / graphHeight * 100.0f;
}

juce::Path ZnAHDSCurve::envelopePath() const
{
    const auto& p = points;
    const double A = p[1].x - p[0].x, H = p[2].x - p[1].x, D = p[3].x - p[2].x;
    const int S = imageWidth;
    const double L = p[4].value * 0.01;
    const double m = decayFloor (L);
    int x0 = 0, y0 = 0;
    auto path = pathToFirstPoint (x0, y0);

    // Bounds are in hundredths of a pixel. The initial points give A 60, H 80 and D 120: attack
    // covers i 0 to 60, hold 61 to 139, decay 140 to 260, then the tail.
    const int a100 = (int) (100.0 * A), h100 = (int) (100.0 * H), d100 = (int) (100.0 * D);
    const int timedEnd = (int) (A + H + D);
    const int n = timedEnd + S;
    double u = 0.0;
    for (int i = 0; i <= n; ++i)
    {
        if (i <= timedEnd)
        {
            if (100 * i <= a100)
                u = attackShape (A, i);
            else if (a100 + h100 <= 100 * i && 100 * i <= d100 + a100 + h100)
                u = decayShape (m, D, (double) (100 * i - a100 - h100));
            // otherwise (hold) u keeps its last value
        }
        path.lineTo ((float) (x0 + i), (float) (y0 - 90.0 * u));
    }
    return path;
}
