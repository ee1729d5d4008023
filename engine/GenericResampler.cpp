/*
 * Reads the input at fractional positions and fits a cubic through the four samples around each
 * one. An optional low-pass first filters the block in place at the engine rate. Each channel
 * keeps its own history, while both share one read position, which moves only after every channel
 * has run.
 */
#include "engine/GenericResampler.h"

#include <algorithm>
#include <cmath>

GenericResampler::GenericResampler (double engineRate, double hostRate)
    : step (engineRate / hostRate)
{
    if (hostRate < engineRate)
        antiAlias = std::make_unique<SRCFilter> ((float) engineRate, (float) (0.45 * hostRate), 6);
}

int GenericResampler::getExpectedInputNumber (int outputCount) const noexcept
{
    if (outputCount <= 0)
        return 0;
    const double last = nextTime + (double) (outputCount - 1) * step;
    // An output at position t reads up to floor(t) + 2, hence floor + 3 inputs. With step 0.5,
    // position 0 and 4 outputs, the last lies at 1.5 and needs inputs 0 to 3, so 4.
    return std::max (0, (int) std::floor (last) + 3);
}

void GenericResampler::run (Channel& c, float* input, int inputCount, float* output, int outputCount) const noexcept
{
    // Negative indices reach into the previous block. With exactly the expected input count, the
    // next position stays above -3, so i0 - 1 never passes -4.
    const auto at = [&] (int i) { return i < 0 ? c.history[(size_t) (4 + i)] : (i < inputCount ? input[i] : 0.0f); };
    for (int o = 0; o < outputCount; ++o)
    {
        const double t = nextTime + (double) o * step;
        const int i0 = (int) std::floor (t);
        const auto f = (float) (t - (double) i0);
        const float ym1 = at (i0 - 1), y0 = at (i0), y1 = at (i0 + 1), y2 = at (i0 + 2);
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        output[o] = ((c3 * f + c2) * f + c1) * f + y0;
    }
    // Gathered apart from the history, because a block shorter than four still reads it: 2 inputs
    // keep history[2], history[3] and both new samples.
    std::array<float, 4> kept {};
    for (int k = 0; k < 4; ++k)
        kept[(size_t) k] = at (inputCount - 4 + k);
    c.history = kept;
}

void GenericResampler::interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept
{
    if (outputCount <= 0)
        return;
    auto* in = const_cast<float*> (input);   // the chain's own work buffer, filtered in place
    if (antiAlias != nullptr)
        antiAlias->process (inputCount, in);
    run (left, in, inputCount, output, outputCount);
    // Rebases the position on the next block's first input, keeping the fraction.
    nextTime += (double) outputCount * step - (double) inputCount;
}

void GenericResampler::interpolate (const float* const* inputs, int inputCount, float* const* outputs,
                                    int outputCount) noexcept
{
    if (outputCount <= 0)
        return;
    float* in[2] { const_cast<float*> (inputs[0]), const_cast<float*> (inputs[1]) };
    if (antiAlias != nullptr)
        antiAlias->process (inputCount, in);
    run (left, in[0], inputCount, outputs[0], outputCount);
    run (right, in[1], inputCount, outputs[1], outputCount);
    nextTime += (double) outputCount * step - (double) inputCount;
}

void GenericResampler::reset() noexcept
{
    left.history = {};
    right.history = {};
    nextTime = 0.0;
    if (antiAlias != nullptr)
        antiAlias->reset();
}
