#include "foundation/ZnParamBool.h"

ZnParamBool::ZnParamBool() : ZnParam (kindBool) {}

ZnParamBool::~ZnParamBool() = default;

float ZnParamBool::convertFromNormValue (float normalised)
{
    if (hostParameter_ != nullptr)
        return hostParameter_->convertFrom0to1 (normalised);
    return normalised > 0.5f ? 1.0f : 0.0f;
}

void ZnParamBool::setParamValue (float v) noexcept
{
    const bool on = v > 0.5f;
    programSetting_ = true;
    if (hostAdapter_ != nullptr && ! hostSetting_)
    {
        // The stored normalised value, not its on/off reading: a host
        // parameter left at 0.33 reads as off but must show exactly 0.
        const float normalised = on ? 1.0f : 0.0f;
        if (hostParameter_->getValue() != normalised)
            pushToHost (normalised);
    }
    programSetting_ = false;
    value_.store (on, std::memory_order_relaxed);
}

void ZnParamBool::attachHostParameter (juce::RangedAudioParameter* parameter)
{
    auto* adapter = dynamic_cast<juce::AudioParameterBool*> (parameter);
    jassert (adapter != nullptr);
    hostParameter_ = adapter;
    hostAdapter_ = adapter;
}
