/*
 * Answers the Filter interface from one Design: kind, name and parameter table come from its
 * static functions, while poles, zeros and response come from the instance and follow its last
 * parameter set.
 */
#pragma once

#include "dsp/DspFilter.h"

namespace Dsp
{
/** A filter that answers its description and response from one design object. */
template <class Design>
class FilterDesignBase : public Filter
{
public:
    int getKind() const override { return Design::getKind(); }
    std::string getName() const override { return Design::getName(); }
    int getNumParams() const override { return Design::getNumParams(); }
    ParamInfo getParamInfo (int index) const override { return Design::getParamInfo (index); }
    std::vector<PoleZeroSet> getPoleZeros() const override { return design_.getPoleZeros(); }
    complex_t response (double normalizedFrequency) const override { return design_.response (normalizedFrequency); }

    const Design& getDesign() const noexcept { return design_; }

protected:
    void doSetParams (const Params& params) noexcept override { design_.setParams (params); }

    // Subclasses process audio with this same object, so doSetParams changes what their next block
    // uses.
    Design design_;
};
} // namespace Dsp
