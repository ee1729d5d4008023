/*
 * Lays out and draws a five-point envelope whose sustain is a decibel level. A local design table
 * configures the shared base curve, the two level conversions translate between decibels and pixel
 * height, and envelopePath() plots one value per pixel through attack, decay, a fixed-width
 * sustain and release.
 */
#include "ui/ZnADSRCurve.h"

#include <cmath>

namespace
{
ZnEnvelopeCurve::Design adsrDesign()
{
    ZnEnvelopeCurve::Design d;
    d.levelPoint = 3;
    d.imageItems = { 565, 563, 562, 561, 564 };
    d.initialPoints = { { { 40, 0 }, { 100, 90 }, { 180, 30 }, { 180, 30 }, { 300, 0 } } };
    d.names = { "EnvStart", "EnvAtt", "EnvDec", "EnvSus", "EnvRel" };
    d.steps = { 1.0, 1.0, 1.0, 0.1, 1.0 };
    d.units = { "ms", "ms", "ms", "db", "ms" };
    d.labelWidth = 100;
    d.sliderX = 95;
    return d;
}
} // namespace

ZnADSRCurve::ZnADSRCurve (ZnPluginExtAPI* api, ZnParameterList* list, int firstId)
    : ZnEnvelopeCurve (api, list, firstId, adsrDesign())
{
    // Called here because virtual calls reach this class's conversions only after the base
    // constructor has finished.
    updatePositionFromValue();
}

float ZnADSRCurve::heightFromLevel (float value, float minimum) const
{
    return value == minimum ? 0.0f : graphHeight * std::pow (10.0f, value / 20.0f);
}

float ZnADSRCurve::levelFromHeight (float height) const
{
    // Height 45 gives about -6 dB; height 0 gives minus infinity, which the limit turns into -99.
    return juce::jmax (-99.0f, 20.0f * std::log10 (height / graphHeight));
}

juce::Path ZnADSRCurve::envelopePath() const
{
    constexpr double e = 2.718281828459045;
    const auto& p = points;
    const double A = p[1].x - p[0].x, D = p[2].x - p[1].x, S = imageWidth, R = p[4].x - p[3].x;
    const double L = std::pow (10.0, p[3].value / 20.0);
    const double m = decayFloor (L);
    int x0 = 0, y0 = 0;
    auto path = pathToFirstPoint (x0, y0);

    const int attackDecayEnd = (int) (A + D);
    const int n = (int) (attackDecayEnd + S + R);
    double u = 0.0;
    for (int i = 0; i <= n; ++i)
    {
        // Sustain pixels match neither branch, so u keeps the last decay value.
        if (i <= attackDecayEnd)
        {
            if (100 * i < (int) (100.0 * A))
                u = attackShape (A, i);
            else
                u = decayShape (m, D, 100.0 * i - (int) (100.0 * A));
        }
        else if (i >= attackDecayEnd + S)
        {
            // Exponential fall, scaled to start at L when the release begins and to reach 0 after
            // R pixels.
            u = L * e / (e - 1.0) * std::pow (std::exp (-1.0 / (100.0 * R)), (double) (int) (100.0 * (i - A - D - S)))
                - L / (e - 1.0);
            u = juce::jlimit (0.0, 1.0, u);
        }
        path.lineTo ((float) (x0 + i), (float) (y0 - 90.0 * u));
    }
    return path;
}
