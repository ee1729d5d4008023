/*
 * Pairs two detectors, one holding the attack time constant and one the release, and forwards each
 * time setter to the detector it concerns, while the sample rate goes to both. No envelope is
 * computed here: callers read the detectors through the const accessors.
 */
#pragma once

#include "dsp/EnvelopeDetectorV1.h"
#include "dsp/PeakRelEnvelope.h"

/** The peak level follower's attack and release time constants. Threads as `EnvelopeDetectorV1`. */
class PeakAttRelEnvelope
{
public:
    PeakAttRelEnvelope (double attackMs, double releaseMs, double sampleRate = 44100.0) noexcept
        : attack_ (attackMs, sampleRate), release_ (releaseMs, sampleRate)
    {
    }

    void setAttack (double ms) noexcept { attack_.setTc (ms); }
    void setRelease (double ms) noexcept { release_.setTc (ms); }
    void setSampleRate (double sampleRate) noexcept
    {
        attack_.setSampleRate (sampleRate);
        release_.setSampleRate (sampleRate);
    }

    const EnvelopeDetectorV1& attack() const noexcept { return attack_; }
    const PeakRelEnvelope& release() const noexcept { return release_; }

private:
    EnvelopeDetectorV1 attack_;
    PeakRelEnvelope release_;
};
