#pragma once

#include "tab/ZnTabModule.h"

/** A note's bend or a beat's tremolo bar: 1200 steps over the span of the
    note, writing "M-Pitch Bend" (value in quarter tones / 24) every eighth
    step, interpolated on a logarithmic curve between the note's bend points.
    Waits (writing nothing) until the first point is reached, and finishes
    after the last point. */
class ZnTabBendModule : public ZnTabModule
{
public:
    static constexpr int pitchBendId = 19;

    bool onHit() override;

    /** The pitch-bend value at step t (1..1200) between points i and i + 1
        (positions 0..1200, values in quarter tones); in -1..1. Pure. */
    static float interpolate (const ZnTabBendPoint& a, const ZnTabBendPoint& b, double t) noexcept;
};
