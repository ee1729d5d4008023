/*
 * Keeps a switch in step with its host parameter: setParamValue reduces a float to on or off,
 * reports a difference to the host unless the host sent it, then stores it.
 */
#include "parameters/ZnParamBool.h"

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
    // The gate's -1 for off reads as off here, and so does exactly 0.5.
    const bool on = v > 0.5f;
    // While this is up, ZnHostValueGate drops what the host parameter sends back.
    programSetting_ = true;
    if (hostAdapter_ != nullptr && ! hostSetting_)
    {
        if (hostAdapter_->get() != on)
            pushToHost (on ? 1.0f : 0.0f);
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
