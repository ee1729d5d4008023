#pragma once

#include "engine/SRC.h"
#include "engine/SRCFilter.h"

#include <array>
#include <memory>

/** Converts the engine rate to a host rate that no fixed chain serves:
    4-point cubic (Hermite) interpolation at a fractional step, after a
    6th-order low-pass at 0.45 x the host rate when the host rate is lower
    than the engine rate. Keeps its read position and the last four inputs
    from block to block. */
class GenericResampler : public SRC
{
public:
    GenericResampler (double engineRate, double hostRate);

    void interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept override;
    void interpolate (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept override;
    int getExpectedInputNumber (int outputCount) const noexcept override;
    void reset() noexcept override;

    /** Input frames per output frame. */
    const double step;

private:
    struct Channel
    {
        std::array<float, 4> history {};   // the last four inputs, oldest first
    };

    void run (Channel& c, float* input, int inputCount, float* output, int outputCount) const noexcept;

    Channel left, right;
    /** Time of the next output in input frames, relative to the next unread input. */
    double nextTime = 0.0;
    std::unique_ptr<SRCFilter> antiAlias;
};
