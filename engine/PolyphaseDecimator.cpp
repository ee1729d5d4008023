/*
 * Splits the prototype taps over two FIR branches per channel, so each input yields two values of
 * a doubled-rate sequence. The low-pass filters both in place, and the output takes the one the
 * current phase selects. The phase carries over between blocks and decides how many inputs the
 * next output must read first.
 */
#include "engine/PolyphaseDecimator.h"

#include "engine/DirectForm.h"
#include "engine/DirectFormO1.h"

#include <algorithm>

PolyphaseDecimator::PolyphaseDecimator (const std::vector<float>& prototypeTaps, std::shared_ptr<SRCFilter> lowPass)
    : filter (std::move (lowPass))
{
    for (auto* branches : { &branchesLeft, &branchesRight })
        for (int k = 0; k < numPhases; ++k)
        {
            std::vector<float> taps;
            // Branch k takes taps k, k + 2, k + 4 and so on; four taps give two branches of two,
            // which use the short form.
            for (size_t i = (size_t) k; i < prototypeTaps.size(); i += numPhases)
                taps.push_back (prototypeTaps[i]);
            if (taps.size() == 2)
                branches->push_back (std::make_unique<DirectFormO1> (taps[0], taps[1]));
            else
                branches->push_back (std::make_unique<DirectForm> (taps));
        }

    std::array<int, numPhases> consumed {};
    int acc = 0;
    for (int k = 0; k < numPhases; ++k)
    {
        // The accumulator is the output's place within an input's pair of values. Stepping by 3
        // from 0 consumes 1 input, then from 1 consumes 2.
        phaseAccumulators[(size_t) k] = (float) acc;
        acc += decimation;
        int c = 0;
        while (acc >= numPhases)
        {
            acc -= numPhases;
            ++c;
        }
        consumed[(size_t) k] = c;
    }
    // Rotated by one, since an output's reads come before it and so belong to the preceding step.
    // Phase 0 reads 2 inputs and phase 1 reads 1: three inputs for two outputs.
    inputsPerOutput[0] = consumed[numPhases - 1];
    for (int k = 1; k < numPhases; ++k)
        inputsPerOutput[(size_t) k] = consumed[(size_t) k - 1];
}

int PolyphaseDecimator::getExpectedInputNumber (int outputCount) const noexcept
{
    if (outputCount <= 0)
        return 0;
    // Index of the last output in the doubled-rate sequence, counted from the next input. From
    // phase 0, 2 outputs give 3 + 4 - 2 = 5, and 5 / 2 + 1 = 3 inputs.
    const float t = (float) (outputCount - 1) * (float) decimation
                    + (float) (inputsPerOutput[(size_t) phase] * numPhases)
                    - ((float) numPhases - phaseAccumulators[(size_t) phase]);
    return std::max (0, (int) t / numPhases + 1);
}

void PolyphaseDecimator::interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept
{
    int in = 0;
    for (int o = 0; o < outputCount; ++o)
    {
        // If the input runs out, the loop ends early and the output takes the value already held
        // for this phase.
        for (int r = 0; r < inputsPerOutput[(size_t) phase] && in < inputCount; ++r)
        {
            const float x = input[in++];
            for (int k = 0; k < numPhases; ++k)
            {
                branchesLeft[(size_t) k]->process (x);
                phaseOutputsLeft[(size_t) k] = branchesLeft[(size_t) k]->getOutput();
            }
            // Both values go through, even the one not kept, because the recursive filter's state
            // must advance at the doubled rate.
            filter->process (numPhases, phaseOutputsLeft.data());
        }
        output[o] = phaseOutputsLeft[(size_t) phase];
        phase = (phase + 1) % numPhases;
    }
}

void PolyphaseDecimator::interpolate (const float* const* inputs, int inputCount, float* const* outputs,
                                      int outputCount) noexcept
{
    int in = 0;
    float* both[2] { phaseOutputsLeft.data(), phaseOutputsRight.data() };
    for (int o = 0; o < outputCount; ++o)
    {
        for (int r = 0; r < inputsPerOutput[(size_t) phase] && in < inputCount; ++r)
        {
            const float l = inputs[0][in], rr = inputs[1][in];
            ++in;
            for (int k = 0; k < numPhases; ++k)
            {
                branchesLeft[(size_t) k]->process (l);
                phaseOutputsLeft[(size_t) k] = branchesLeft[(size_t) k]->getOutput();
                branchesRight[(size_t) k]->process (rr);
                phaseOutputsRight[(size_t) k] = branchesRight[(size_t) k]->getOutput();
            }
            // One call filters both channels, so their states advance together.
            filter->process (numPhases, both);
        }
        outputs[0][o] = phaseOutputsLeft[(size_t) phase];
        outputs[1][o] = phaseOutputsRight[(size_t) phase];
        phase = (phase + 1) % numPhases;
    }
}

void PolyphaseDecimator::reset() noexcept
{
    for (auto* branches : { &branchesLeft, &branchesRight })
        for (auto& branch : *branches)
            branch->reset();
    filter->reset();
    phaseOutputsLeft = {};
    phaseOutputsRight = {};
    // The first output after a reset again reads two inputs.
    phase = 0;
}
