/*
 * Stores a float value and passes changes on to an attached host parameter. The host is compared
 * with and sent the reported number, while getValue returns the stored one.
 */
#include "foundation/ZnParamFloat.h"

static_assert (std::atomic<float>::is_always_lock_free, "parameter values are read on the audio thread");

ZnParamFloat::ZnParamFloat() : ZnParam (kindFloat) {}

ZnParamFloat::ZnParamFloat (int kind, float initialValue) : ZnParam (kind), value_ (initialValue) {}

ZnParamFloat::~ZnParamFloat() = default;

float ZnParamFloat::convertFromNormValue (float normalised)
{
    if (hostParameter_ != nullptr)
        return hostParameter_->convertFrom0to1 (normalised);
    // For a range of -10 to 30, 0.25 gives 0 and 1.5 gives 50.
    return min_ + (max_ - min_) * normalised;
}

void ZnParamFloat::setParamValue (float reported, float stored) noexcept
{
    programSetting_ = true;
    if (hostAdapter_ != nullptr && ! hostSetting_)
    {
        // An unordered comparison (NaN) counts as a difference.
        if (! (hostAdapter_->get() == reported))
            pushToHost (hostAdapter_->convertTo0to1 (reported));
    }
    programSetting_ = false;
    // Stored after the push, so a listener called during it still reads the old value.
    value_.store (stored, std::memory_order_relaxed);
}

void ZnParamFloat::attachHostParameter (juce::RangedAudioParameter* parameter)
{
    auto* adapter = dynamic_cast<juce::AudioParameterFloat*> (parameter);
    jassert (adapter != nullptr);
    hostParameter_ = adapter;
    hostAdapter_ = adapter;
}
