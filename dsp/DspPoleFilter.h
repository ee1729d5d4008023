/*
 * Owns the arrays that the layouts and the cascade only point into, so a design needs no heap
 * storage. The constructor connects them before any parameter set can fill them.
 */
#pragma once

#include "dsp/DspCascadeStages.h"
#include "dsp/DspPoleFilterBase.h"

namespace Dsp
{
/** Fixed storage of a pole filter: analog and digital layouts and (MaxDigitalPoles + 1) / 2 stages. */
template <class BaseClass, int MaxAnalogPoles, int MaxDigitalPoles = MaxAnalogPoles>
class PoleFilter : public BaseClass, public CascadeStages<(MaxDigitalPoles + 1) / 2>
{
public:
    PoleFilter() noexcept
    {
        this->analogProto_.setStorage (MaxAnalogPoles, analogSets_);
        this->digitalProto_.setStorage (MaxDigitalPoles, digitalSets_);
        this->setCascadeStorage ((MaxDigitalPoles + 1) / 2, this->stageStorage_.data());
    }

    // A copy's pointers would still lead into the source object's arrays.
    PoleFilter (const PoleFilter&) = delete;
    PoleFilter& operator= (const PoleFilter&) = delete;

private:
    // Rounded up so an odd last pole has a set: 3 poles need 2.
    PoleZeroSet analogSets_[(MaxAnalogPoles + 1) / 2] {};
    PoleZeroSet digitalSets_[(MaxDigitalPoles + 1) / 2] {};
};
} // namespace Dsp
