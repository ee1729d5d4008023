#pragma once

#include "dsp/RBJBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A section whose five coefficients and dry/wet mix glide linearly to new targets over
    rampSeconds x sampleRate steps. Starts with every value at 0 (mix 0: the output is the input).
    Single-threaded; `filter` and `setTargets` are real-time safe. */
class SmoothedRBJBiquad : public RBJBiquad
{
public:
    explicit SmoothedRBJBiquad (float rampSeconds = 0.1f) noexcept;

    /** One sample: the coefficients advance one step, the section filters, the mix advances one
        step; returns (1 - mix) x + mix y. */
    double filter (double x) noexcept override;

    /** Starts a glide of the five coefficients (divided by a0) and the mix (0 dry .. 1 wet). */
    void setTargets (double b0Target, double b1Target, double b2Target, double a1Target, double a2Target, float mixTarget) noexcept;

    float getRampSeconds() const noexcept { return rampSeconds_; }
    float getCurrentMix() const noexcept { return mix_.getCurrentValue(); }

protected:
    /** Advances the five coefficient ramps one step into the section's coefficients. */
    void advanceCoefficients() noexcept;

    float rampSeconds_;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix_;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> smoothB0_, smoothB1_, smoothB2_, smoothA1_, smoothA2_;
};
