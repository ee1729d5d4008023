#pragma once

#include "engine/DirectFormBase.h"
#include "engine/SRC.h"
#include "engine/SRCFilter.h"

#include <array>
#include <memory>
#include <vector>

/** Converts the rate by L/M = 2/3: every input feeds the polyphase FIR
    branches, the branch outputs pass the shared low-pass at the doubled
    rate, and the stage keeps one value of every three of the doubled-rate
    sequence. */
class PolyphaseDecimator : public SRC
{
public:
    static constexpr int numPhases = 2;
    static constexpr int decimation = 3;

    PolyphaseDecimator (const std::vector<float>& prototypeTaps, std::shared_ptr<SRCFilter> lowPass);

    void interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept override;
    void interpolate (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept override;
    int getExpectedInputNumber (int outputCount) const noexcept override;
    void reset() noexcept override;

    int phase = 0;
    std::array<float, numPhases> phaseAccumulators {};
    std::array<int, numPhases> inputsPerOutput {};

private:
    std::vector<std::unique_ptr<DirectFormBase>> branchesLeft, branchesRight;
    std::shared_ptr<SRCFilter> filter;
    std::array<float, numPhases> phaseOutputsLeft {}, phaseOutputsRight {};
};
