#pragma once

#include "engine/DirectFormBase.h"

#include <algorithm>
#include <vector>

/** An FIR branch of any length: output = b0 x + sum of bi x(i steps before),
    over a circular history of the last N inputs. */
class DirectForm : public DirectFormBase
{
public:
    explicit DirectForm (std::vector<float> branchTaps)
        : taps (std::move (branchTaps)), history (taps.empty() ? 0 : taps.size() - 1, 0.0f)
    {
    }

    void process (float input) noexcept override
    {
        if (taps.empty())
            return;
        const size_t n = history.size();
        float sum = taps[0] * input;
        for (size_t i = 0; i < n; ++i)
            sum += taps[i + 1] * history[(writeIndex + i) % n];
        output = sum;
        if (n > 0)
        {
            writeIndex = writeIndex == 0 ? n - 1 : writeIndex - 1;
            history[writeIndex] = input;
        }
    }
    float getOutput() const noexcept override { return output; }
    void reset() noexcept override
    {
        std::fill (history.begin(), history.end(), 0.0f);
        writeIndex = 0;
        output = 0.0f;
    }

    std::vector<float> taps;
    std::vector<float> history;
    size_t writeIndex = 0;
    float output = 0.0f;
};
