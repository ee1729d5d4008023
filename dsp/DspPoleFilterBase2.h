#pragma once

#include "dsp/DspCascade.h"
#include "dsp/DspCascadeStages.h"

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

/** Adds the analog prototype to the pole filter base. */
template <class AnalogPrototype>
class PoleFilterBase : public PoleFilterBase2
{
public:
    const AnalogPrototype& getAnalogPrototype() const noexcept { return analogProto_; }

protected:
    AnalogPrototype analogProto_;
};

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

    PoleFilter (const PoleFilter&) = delete;
    PoleFilter& operator= (const PoleFilter&) = delete;

private:
    PoleZeroSet analogSets_[(MaxAnalogPoles + 1) / 2] {};
    PoleZeroSet digitalSets_[(MaxDigitalPoles + 1) / 2] {};
};
} // namespace Dsp
