#pragma once

#include "dsp/DspPoleFilterBase2.h"

namespace Dsp
{
/** Adds the analog prototype to the pole filter base. */
template <class AnalogPrototype>
class PoleFilterBase : public PoleFilterBase2
{
public:
    const AnalogPrototype& getAnalogPrototype() const noexcept { return analogProto_; }

protected:
    AnalogPrototype analogProto_;
};
} // namespace Dsp
