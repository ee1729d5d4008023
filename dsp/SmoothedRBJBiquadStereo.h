#pragma once

#include "dsp/SmoothedRBJBiquad.h"

/** A smoothed section for a stereo pair: one set of gliding coefficients and mix, one history
    per channel. Single-threaded; `filter` is real-time safe. */
class SmoothedRBJBiquadStereo : public SmoothedRBJBiquad
{
public:
    using SmoothedRBJBiquad::SmoothedRBJBiquad;
    using SmoothedRBJBiquad::filter;

    /** One stereo step in place: the coefficients and the mix each advance once. */
    void filter (float& left, float& right) noexcept;

    /** Sets the mix (current and target) to 0 and clears the stereo history; coefficients stay. */
    void reset() noexcept override;

private:
    struct History
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    double step (History& h, double x) const noexcept;

    History left_, right_;
};
