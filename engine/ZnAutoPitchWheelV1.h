#pragma once

#include "engine/ZnClock.h"

#include <array>
#include <cstdint>

class ZnPluginExtAPI;

/** Draws a bend curve over a note in 1,200 steps: at every eighth step
    inside a segment it sets "M-Pitch Bend" (parameter 19) to a value that
    moves geometrically in (value + 1) between two points; before the first
    and after the last point it holds their values. turnOff returns the bend
    to 0. Points with a count outside 1..4 or a value of -1 or below (no
    logarithm) are clamped to what the curve can draw. Audio thread. */
class ZnAutoPitchWheelV1 : public ZnClock
{
public:
    struct Point
    {
        double pointPosition = 0.0;   // 0..1 within the note
        int32_t pointValue = 0;       // quarters of the full bend
    };

    explicit ZnAutoPitchWheelV1 (ZnPluginExtAPI* api = nullptr) : extApi (api) {}

    bool onHit() override;
    void turnOff() override;

    std::array<Point, 4> points {};
    int16_t pointCount = 1;
    ZnPluginExtAPI* extApi = nullptr;
};
