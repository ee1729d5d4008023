#pragma once

#include "dsp/ButterworthHighPassBase.h"
#include "dsp/DspParamInfo.h"

namespace Dsp::Butterworth::Design
{
/** Butterworth High Pass of order 1 to MaxOrder with fixed storage, set from `Dsp::Params`
    (0 sample rate, 1 order, 2 frequency, 3 Q). Not thread-safe. */
template <int MaxOrder>
class HighPass : public PoleFilter<HighPassBase, MaxOrder, MaxOrder>
{
public:
    static int getKind() noexcept { return 1; }
    static const char* getName() noexcept { return "Butterworth High Pass"; }
    static int getNumParams() noexcept { return 4; }
    static ParamInfo getParamInfo (int index) { return ParamInfo::butterworth (index, false); }

    /** Sets the design up from params[1] (order, truncated), params[0], params[2], params[3]. */
    void setParams (const Params& params) noexcept
    {
        this->setup (truncateOrder (params[1]), params[0], params[2], params[3]);
    }
};
} // namespace Dsp::Butterworth::Design
