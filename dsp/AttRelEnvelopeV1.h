/*
 * Pairs two independent detectors, one per time constant, that run at a common sample rate. The
 * setters pass their value straight on to the detector concerned, and a new rate must go to both.
 * Derived classes work on the detectors themselves; callers outside get read-only access.
 */
#pragma once

#include "dsp/EnvelopeDetectorV1.h"

/** An attack and a release time constant. Threads as `EnvelopeDetectorV1`. */
class AttRelEnvelopeV1
{
public:
    AttRelEnvelopeV1 (double attackMs, double releaseMs, double sampleRate = 44100.0) noexcept
        : attack_ (attackMs, sampleRate), release_ (releaseMs, sampleRate)
    {
    }
    virtual ~AttRelEnvelopeV1() = default;

    virtual void setAttack (double ms) noexcept { attack_.setTc (ms); }
    virtual void setRelease (double ms) noexcept { release_.setTc (ms); }
    /** Re-rates both detectors (Hz). */
    virtual void setSampleRate (double sampleRate) noexcept
    {
        attack_.setSampleRate (sampleRate);
        release_.setSampleRate (sampleRate);
    }

    const EnvelopeDetectorV1& attack() const noexcept { return attack_; }
    const EnvelopeDetectorV1& release() const noexcept { return release_; }

protected:
    EnvelopeDetectorV1 attack_;
    EnvelopeDetectorV1 release_;
};
