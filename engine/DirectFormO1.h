/*
 * Weighs the current and the previous input by two fixed taps, a cheaper form of the general
 * branch for the commonest short case.
 */
#pragma once

#include "engine/DirectFormBase.h"

/** A two-tap FIR branch: output = b0 x + b1 x(previous). */
class DirectFormO1 : public DirectFormBase
{
public:
    DirectFormO1 (float tap0, float tap1) : b0 (tap0), b1 (tap1) {}

    void process (float input) noexcept override
    {
        output = b0 * input + b1 * lastInput;
        /* Replaced only after the sum, which still needs the previous input. */
        lastInput = input;
    }
    float getOutput() const noexcept override { return output; }
    void reset() noexcept override { lastInput = output = 0.0f; }

    float b0, b1;
    float lastInput = 0.0f;
    float output = 0.0f;
};
