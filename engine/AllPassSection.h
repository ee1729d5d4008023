#pragma once

/** A first-order allpass section of a polyphase half-band path:
    y = coefficient x (x - lastOutput) + lastInput. */
struct AllPassSection
{
    float lastOutput = 0.0f;
    float lastInput = 0.0f;
    float coefficient = 0.0f;

    float process (float x) noexcept
    {
        const float y = coefficient * (x - lastOutput) + lastInput;
        lastInput = x;
        lastOutput = y;
        return y;
    }
};
