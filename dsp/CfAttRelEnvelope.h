#pragma once

#include "dsp/AttRelEnvelopeV1.h"

/** The compressor's gain smoothing: the attack stored as 4 x the setting, the release as 2.5 x. */
class CfAttRelEnvelope : public AttRelEnvelopeV1
{
public:
    static constexpr double attackFactor = 4.0;
    static constexpr double releaseFactor = 2.5;

    CfAttRelEnvelope (double attackMs, double releaseMs, double sampleRate = 44100.0) noexcept
        : AttRelEnvelopeV1 (attackMs * attackFactor, releaseMs * releaseFactor, sampleRate)
    {
    }

    void setAttack (double ms) noexcept override { attack_.setTc (attackFactor * ms); }
    void setRelease (double ms) noexcept override { release_.setTc (releaseFactor * ms); }
};
