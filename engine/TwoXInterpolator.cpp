/*
 * Sends each input through two chains of two allpass sections and writes their results in turn,
 * which gives two outputs per input. Both channels share one flag for a held value but keep their
 * own value and section states. The input count must follow that flag, so it is asked for before
 * each block.
 */
#include "engine/TwoXInterpolator.h"

#include <algorithm>

const std::array<float, 2> TwoXInterpolator::pathACoefficients { 0.1108f, 0.6428f };
const std::array<float, 2> TwoXInterpolator::pathBCoefficients { 0.3651f, 0.8853f };

TwoXInterpolator::TwoXInterpolator()
{
    for (auto* c : { &left, &right })
        for (size_t i = 0; i < 2; ++i)
        {
            c->pathA[i].coefficient = pathACoefficients[i];
            c->pathB[i].coefficient = pathBCoefficients[i];
        }
}

int TwoXInterpolator::run (Channel& c, int pendingIn, const float* input, int inputCount, float* output,
                           int outputCount) noexcept
{
    // Returning the flag unchanged keeps a held value for the next block.
    if (outputCount <= 0)
        return pendingIn;
    int o = 0;
    if (pendingIn != 0)
        output[o++] = c.pending;
    const int remaining = outputCount - o;
    const auto pathA = [&c] (float x) { return c.pathA[1].process (c.pathA[0].process (x)); };
    const auto pathB = [&c] (float x) { return c.pathB[1].process (c.pathB[0].process (x)); };
    const int whole = std::min (inputCount, remaining / 2);
    for (int i = 0; i < whole; ++i)
    {
        output[o++] = pathA (input[i]);
        output[o++] = pathB (input[i]);
    }
    // An odd remainder uses one more input but has room only for its path A value. From a fresh
    // state, 5 outputs use 3 inputs and hold one value; the next 5 write it first and use 2.
    if (o < outputCount && whole < inputCount)
    {
        output[o++] = pathA (input[whole]);
        c.pending = pathB (input[whole]);
        return 1;
    }
    return 0;
}

void TwoXInterpolator::interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept
{
    hasPending = run (left, hasPending, input, inputCount, output, outputCount);
}

void TwoXInterpolator::interpolate (const float* const* inputs, int inputCount, float* const* outputs,
                                    int outputCount) noexcept
{
    // Both channels must start from the same flag, so it is replaced only after the second run.
    const int pendingIn = hasPending;
    run (left, pendingIn, inputs[0], inputCount, outputs[0], outputCount);
    hasPending = run (right, pendingIn, inputs[1], inputCount, outputs[1], outputCount);
}

int TwoXInterpolator::getExpectedInputNumber (int outputCount) const noexcept
{
    const int m = std::max (0, outputCount - hasPending);
    // Half of what the held value does not cover, rounded up.
    return m / 2 + m % 2;
}

void TwoXInterpolator::reset() noexcept
{
    for (auto* c : { &left, &right })
    {
        // Clears the section memories only; the coefficients stay as set at construction.
        for (auto* path : { &c->pathA, &c->pathB })
            for (auto& section : *path)
                section.lastInput = section.lastOutput = 0.0f;
        c->pending = 0.0f;
    }
    hasPending = 0;
}
