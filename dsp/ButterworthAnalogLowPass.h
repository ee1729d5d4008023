#pragma once

#include "dsp/DspLayoutBase.h"

namespace Dsp::Butterworth
{
/** The analog low-pass prototype with a resonance parameter that moves the first pole pair.
    Storage is set by the owning filter. Not thread-safe. */
class AnalogLowPass : public LayoutBase
{
public:
    /** Q range that keeps every pole in the left half plane: above maxQ the first pair's angle
        passes pi/2; at or below 0 the angle is undefined. */
    static constexpr double minQ = 1.0 / 55.0;
    static constexpr double maxQ = 44.0;

    AnalogLowPass() noexcept { setNormal (0.0, 1.0); }

    /** Rebuilds the prototype for numPoles poles (clamped to 1..capacity) and resonance q
        (clamped to minQ..maxQ; a non-finite q counts as 1). */
    void design (int numPoles, double q) noexcept;
};
} // namespace Dsp::Butterworth
