#pragma once

/** A voice's gain envelope: the times and level a sample group gives as its
    template, and the per-sample coefficients a voice derives from them when
    it starts. Times in seconds, levels in dB, coefficients per engine frame.
    A plain value type, copied into each voice. */
struct ZnEnvelopeConfig
{
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float sustainGain = 0.0f;
    float releaseCoef = 0.0f;
    float fastReleaseCoef = 0.0f;
    float attackTime = 0.0f;
    float decayTime = 0.0f;
    float sustainLevel = 0.0f;
    float releaseTime = 0.0f;
    float fastReleaseTime = 0.0f;
    bool longRelease = false;
};
