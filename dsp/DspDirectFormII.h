#pragma once

#include "dsp/DspStage.h"

namespace Dsp
{
/** The memory of one second-order section in Direct Form II: the two previous intermediate
    values. Audio-thread state; no allocation. */
struct DirectFormII
{
    double d1 = 0.0;
    double d2 = 0.0;

    void reset() noexcept { d1 = d2 = 0.0; }

    /** One sample through stage s; guard is added to the intermediate value (denormal guard). */
    double process1 (double in, const Stage& s, double guard) noexcept
    {
        const double w = in - s.a1 * d1 - s.a2 * d2 + guard;
        const double out = s.b0 * w + s.b1 * d1 + s.b2 * d2;
        d2 = d1;
        d1 = w;
        return out;
    }
};
} // namespace Dsp
