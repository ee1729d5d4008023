#pragma once

#include "engine/AllPassSection.h"
#include "engine/SRC.h"

#include <array>

/** Doubles the rate with two allpass paths per channel (path A gives the
    even outputs, path B the odd ones). When a block asks for an odd number
    of outputs, the path-B value of the last input is held and written first
    in the next block. */
class TwoXInterpolator : public SRC
{
public:
    static const std::array<float, 2> pathACoefficients;
    static const std::array<float, 2> pathBCoefficients;

    TwoXInterpolator();

    void interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept override;
    void interpolate (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept override;
    int getExpectedInputNumber (int outputCount) const noexcept override;
    void reset() noexcept override;

    int hasPending = 0;

private:
    struct Channel
    {
        std::array<AllPassSection, 2> pathA, pathB;
        float pending = 0.0f;
    };

    /** Converts one channel; returns the pending state after the block. */
    static int run (Channel& c, int pendingIn, const float* input, int inputCount, float* output, int outputCount) noexcept;

    Channel left, right;
};
