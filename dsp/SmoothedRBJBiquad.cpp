/*
 * Runs a section whose coefficients and mix move a little with every sample. setTargets only says
 * where the ramps head; each filter call then steps the coefficients, filters with them and steps
 * the mix.
 */
#include "dsp/SmoothedRBJBiquad.h"

SmoothedRBJBiquad::SmoothedRBJBiquad (float rampSeconds) noexcept : rampSeconds_ (rampSeconds)
{
    // reset fixes the ramp length in steps: 0.1 s at 44100 Hz makes 4410.
    mix_.reset (sampleRate, rampSeconds_);
    mix_.setCurrentAndTargetValue (0.0f);
    for (auto* v : { &smoothB0_, &smoothB1_, &smoothB2_, &smoothA1_, &smoothA2_ })
    {
        v->reset (sampleRate, rampSeconds_);
        v->setCurrentAndTargetValue (0.0);
    }
}

void SmoothedRBJBiquad::advanceCoefficients() noexcept
{
    setCoefficients (smoothB0_.getNextValue(), smoothB1_.getNextValue(), smoothB2_.getNextValue(),
                     smoothA1_.getNextValue(), smoothA2_.getNextValue());
}

double SmoothedRBJBiquad::filter (double x) noexcept
{
    advanceCoefficients();
    const double y = RBJBiquad::filter (x);
    // The section has run even at mix 0, so its history is current when the wet signal fades in.
    const double mix = mix_.getNextValue();
    return (1.0 - mix) * x + mix * y;
}

void SmoothedRBJBiquad::setTargets (double b0Target, double b1Target, double b2Target, double a1Target, double a2Target, float mixTarget) noexcept
{
    smoothB0_.setTargetValue (b0Target);
    smoothB1_.setTargetValue (b1Target);
    smoothB2_.setTargetValue (b2Target);
    smoothA1_.setTargetValue (a1Target);
    smoothA2_.setTargetValue (a2Target);
    mix_.setTargetValue (mixTarget);
}
