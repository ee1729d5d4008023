/*
 * Keeps a whole-number parameter: setParamValue cuts the float to an int first, so the host
 * comparison, the push and the store all use the same number.
 */
#include "foundation/ZnParamInt.h"

#include <cmath>
#include <limits>

namespace
{
/** The integer part of v (toward zero), saturated; 0 for NaN. */
int integerPart (float v) noexcept
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan (v))
        return 0;
    // The largest float below 2^31; anything greater would overflow the cast.
    if (v >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return (int) v;
}
} // namespace

ZnParamInt::ZnParamInt() : ZnParam (kindInt) {}

ZnParamInt::~ZnParamInt() = default;

float ZnParamInt::convertFromNormValue (float normalised)
{
    if (hostParameter_ != nullptr)
        return hostParameter_->convertFrom0to1 (normalised);
    // Rounds where the setter truncates: over 0 to 3, 0.6 gives 1.8 and so 2.
    return std::round (min_ + (max_ - min_) * normalised);
}

void ZnParamInt::setParamValue (float v) noexcept
{
    const int n = integerPart (v);
    programSetting_ = true;
    if (hostAdapter_ != nullptr && ! hostSetting_)
    {
        if (hostAdapter_->get() != n)
            pushToHost (hostAdapter_->convertTo0to1 ((float) n));
    }
    programSetting_ = false;
    value_.store (n, std::memory_order_relaxed);
}

void ZnParamInt::attachHostParameter (juce::RangedAudioParameter* parameter)
{
    auto* adapter = dynamic_cast<juce::AudioParameterInt*> (parameter);
    jassert (adapter != nullptr);
    hostParameter_ = adapter;
    hostAdapter_ = adapter;
}
