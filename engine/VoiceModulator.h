#pragma once

#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

class ZnInstrument;

/** A voice's vibrato and tremolo: a sine LFO whose depth follows either the
    modulation wheel (continuous mode) or delay, fade-in, hold and settle
    stages after it is armed (staged mode). Owned by its voice; armed, fed
    and disarmed by the modulation control. Audio thread only; advance()
    neither allocates nor locks. */
class VoiceModulator
{
public:
    VoiceModulator (ZnInstrument* owner, float engineRate);

    /** One frame: updates tremoloGain and vibratoRatio. Only while enabled. */
    void advance() noexcept;

    /** Recomputes phaseIncrement from lfoFrequency. */
    void updatePhaseIncrement() noexcept { phaseIncrement = twoPi * lfoFrequency / sampleRate; }

    bool autoMode = true;
    float fadeInMs = 300.0f;
    int32_t rate = 44100;
    int32_t fadeInFrames = 13230;
    int32_t fadeInCount = 0;
    double twoPi = 6.283185307179586;
    double lfoFrequency = (double) (20.0f / 3.0f);
    double lfoPhase = 0.0;
    double sampleRate = 44100.0;
    double phaseIncrement = 0.0;
    bool enabled = false;
    double fadeInFraction = 0.0;
    float rateHz = 20.0f / 3.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> rateSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> pitchDepthSmoother;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ampDepthSmoother;
    float delayMs = 200.0f;
    float fadeInMsParam = 300.0f;
    float holdMs = 500.0f;
    float settleMs = 2000.0f;
    float amount = 1.0f;
    float settleCoef = 0.0f;
    float ampDepth = 0.0f;
    float pitchDepth = 0.0f;
    float lfoRateCurrent = 0.0f;
    float ampDepthTarget = 0.0f;
    float pitchDepthTarget = 0.0f;
    float lfoRateTarget = 0.0f;
    float tremoloGain = 1.0f;
    float vibratoRatio = 1.0f;
    float rateFactor = 0.98f;
    float ampDepthParam = 6.0f;
    float pitchDepthParam = 1.0f;
    int32_t delayEnd = 0;
    int32_t frameCount = 0;
    int32_t fadeInEnd = 0;
    int32_t holdEnd = 0;
    ZnInstrument* instrument = nullptr;
    float wheel = 0.0f;
    float wheelTarget = 0.0f;

    /** The settle stage's one-pole coefficient for a settle time in ms. */
    static float settleCoefficient (float engineRate, float ms) noexcept;

private:
    /** Vibrato ratio and tremolo gain from the LFO value s (0..1). */
    void applyDepths (float s) noexcept;
    /** The sine value (0..1) at the current phase; advances the phase. */
    float nextLfo() noexcept;
};
