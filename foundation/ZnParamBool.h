#pragma once

#include "foundation/ZnParam.h"

/** A switch: on exactly when the number set is greater than 0.5. Its min and
    max take no part in that. */
class ZnParamBool : public ZnParam
{
public:
    ZnParamBool();
    ~ZnParamBool() override;

    /** Host mapping when the host parameter exists, else 1 when normalised is
        greater than 0.5 and 0 otherwise. */
    float convertFromNormValue (float normalised) override;

    /** Stores v > 0.5 and reports it to the host parameter as 1 or 0 unless
        the change came from the host or the host parameter already holds
        exactly that value. Any thread; no allocation, no lock. */
    void setParamValue (float v) noexcept;

    bool getValue() const noexcept { return value_.load (std::memory_order_relaxed); }

    void attachHostParameter (juce::RangedAudioParameter* parameter) override;

    std::atomic<bool> value_ { false };
    juce::AudioParameterBool* hostAdapter_ = nullptr;
};
