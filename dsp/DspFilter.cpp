/*
 * Builds the default parameter set, finds parameters by id and applies new sets through the
 * concrete design's virtual functions.
 */
#include "dsp/DspFilter.h"

namespace Dsp
{
Params Filter::defaultParams() const
{
    Params params {};
    for (int i = 0; i < getNumParams() && i < Params::maxParams; ++i)
        params[i] = getParamInfo (i).getDefaultValue();
    return params;
}

int Filter::findParamIndex (int paramId) const
{
    for (int i = getNumParams() - 1; i >= 0; --i)
        if (getParamInfo (i).getId() == paramId)
            return i;
    return -1;
}

void Filter::assignParams (const Params& params) noexcept
{
    // Kept because a gliding design later reads this copy as its target.
    params_ = params;
    doSetParams (params);
}
} // namespace Dsp
