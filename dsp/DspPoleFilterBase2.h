#pragma once

#include "dsp/DspCascade.h"

#include <vector>

namespace Dsp
{
/** A cascade together with the digital pole-zero layout it was loaded from. */
class PoleFilterBase2 : public Cascade
{
public:
    /** A new vector with the pole-zero sets of the digital layout. Allocates: not for the audio thread. */
    std::vector<PoleZeroSet> getPoleZeros() const
    {
        std::vector<PoleZeroSet> sets;
        const int count = (digitalProto_.getNumPoles() + 1) / 2;
        sets.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
            sets.push_back (digitalProto_[i]);
        return sets;
    }

    const LayoutBase& getDigitalLayout() const noexcept { return digitalProto_; }

protected:
    LayoutBase digitalProto_;
};
} // namespace Dsp
