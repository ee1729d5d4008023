#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The delay editor's half-disc: eight rings around a centre, ring k for
    k + 1 grid steps of delay, the angle for the pan (hard left at the left
    end, centre straight up, hard right at the right end). Positions are
    the top-left corners of 19-pixel points in the editor. Plain data; any
    thread. */
struct FanSector
{
    static constexpr int halfPoint = 9;
    static constexpr int bottom = 219 - 2 * halfPoint;                       // 201: only points above it snap
    static constexpr float centreX = (419 - 2 * halfPoint) * 0.5f;          // 200.5
    static constexpr float centreY = (float) (218 - 2 * halfPoint);         // 200
    static constexpr float ringStep = 25.0f;
    static constexpr std::array<float, 8> ringRadii { 23.5f, 48.5f, 74.0f, 99.0f, 124.5f, 149.5f, 175.0f, 200.0f };

    /** Moves point onto the nearest ring at its angle and gives that ring's
        index and the angle's pan; false (point unchanged) at or below the
        bottom. */
    static bool snapTo (juce::Point<int>& point, int& slapIndex, float& pan) noexcept;

    /** Where a point of slap index (0..7) and pan (-100..100) sits. */
    static juce::Point<int> positionOf (int slapIndex, float pan) noexcept;
};
