#pragma once

#include "ui/ZnEnvelopeCurve.h"

/** The editor of the global sample envelope: start, attack, decay,
    sustain level (dB, the level point) and release, parameters 326..330.
    Message thread only. */
class ZnADSRCurve : public ZnEnvelopeCurve
{
public:
    static constexpr int defaultFirstId = 326;

    ZnADSRCurve (ZnPluginExtAPI* api, ZnParameterList* list, int firstId = defaultFirstId);

    /** 90 x 10^(v / 20); 0 at the minimum (-99 dB). */
    float heightFromLevel (float value, float minimum) const override;
    /** max(-99, 20 log10(height / 90)). */
    float levelFromHeight (float height) const override;

protected:
    juce::Path envelopePath() const override;
};
