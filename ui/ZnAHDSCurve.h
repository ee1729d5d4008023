#pragma once

#include "ui/ZnEnvelopeCurve.h"

/** The editor of the modulation envelope: start, attack, hold, decay and
    sustain (percent, the level point), parameters 349..353. Message thread
    only. */
class ZnAHDSCurve : public ZnEnvelopeCurve
{
public:
    static constexpr int defaultFirstId = 349;

    ZnAHDSCurve (ZnPluginExtAPI* api, ZnParameterList* list, int firstId = defaultFirstId);

    /** v x 0.01 x 90; 0 at the minimum. */
    float heightFromLevel (float value, float minimum) const override;
    /** height / 90 x 100. */
    float levelFromHeight (float height) const override;

protected:
    juce::Path envelopePath() const override;
};
