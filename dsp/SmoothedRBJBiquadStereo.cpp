/*
 * Filters a stereo pair from one shared set of ramps. The coefficients advance once before both
 * channels are stepped; advancing per channel would run the glide at double speed.
 */
#include "dsp/SmoothedRBJBiquadStereo.h"

double SmoothedRBJBiquadStereo::step (History& h, double x) const noexcept
{
    const double y = b0 * x + b1 * h.x1 + b2 * h.x2 - a1 * h.y1 - a2 * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

void SmoothedRBJBiquadStereo::filter (float& left, float& right) noexcept
{
    advanceCoefficients();
    const double yl = step (left_, left);
    const double yr = step (right_, right);
    const double mix = mix_.getNextValue();
    left = (float) ((1.0 - mix) * left + mix * yl);
    right = (float) ((1.0 - mix) * right + mix * yr);
}

void SmoothedRBJBiquadStereo::reset() noexcept
{
    // Until the next setTargets the output stays dry.
    mix_.setCurrentAndTargetValue (0.0f);
    left_ = {};
    right_ = {};
}
