#pragma once

namespace Dsp
{
/** One second-order section: (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), a0 = 1.
    The member order a0, a1, a2, b1, b2, b0 is the stored coefficient order. */
struct Stage
{
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, b0 = 1.0;
};
} // namespace Dsp
