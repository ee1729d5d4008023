#pragma once

#include "foundation/ZnParam.h"

/** An integer parameter: a number set on it is cut to its integer part
    (toward zero), never clamped to the range. */
class ZnParamInt : public ZnParam
{
public:
    ZnParamInt();
    ~ZnParamInt() override;

    /** Host mapping when the host parameter exists, else
        min + (max - min) x normalised rounded to the nearest whole number,
        halves away from zero. */
    float convertFromNormValue (float normalised) override;

    /** Stores the integer part of v and reports it to the host parameter
        unless the change came from the host or the host already holds it.
        Any thread; no allocation, no lock. */
    void setParamValue (float v) noexcept;

    int getValue() const noexcept { return value_.load (std::memory_order_relaxed); }

    void attachHostParameter (juce::RangedAudioParameter* parameter) override;

    std::atomic<int> value_ { 0 };
    juce::AudioParameterInt* hostAdapter_ = nullptr;
};
