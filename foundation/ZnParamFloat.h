#pragma once

#include "foundation/ZnParam.h"

/** A linear float parameter. Its value is kept unchanged, never clamped.

    It carries a one-pole smoother that the per-frame engine hooks advance on
    the audio thread (smoothed := 0.005 x value + 0.995 x smoothed); the
    parameter list never touches the smoother. */
class ZnParamFloat : public ZnParam
{
public:
    ZnParamFloat();
    ~ZnParamFloat() override;

    /** Host mapping when the host parameter exists, else
        min + (max - min) x normalised, unclamped. */
    float convertFromNormValue (float normalised) override;

    /** Stores v and reports it to the host parameter unless the change came
        from the host (hostSetting_) or the host already holds exactly v.
        Any thread; no allocation, no lock. */
    void setParamValue (float v) noexcept { setParamValue (v, v); }

    /** Reports `reported` to the host as above but stores `stored`: for the
        parameters whose stored form differs from the value the host and the
        controls see. */
    void setParamValue (float reported, float stored) noexcept;

    float getValue() const noexcept { return value_.load (std::memory_order_relaxed); }

    /** Advances the smoother by one frame and answers the smoothed value.
        Audio thread only. */
    float nextSmoothed() noexcept
    {
        smoothed_ = smoothGain_ * getValue() - smoothFeedback_ * smoothed_;
        return smoothed_;
    }

    void attachHostParameter (juce::RangedAudioParameter* parameter) override;

    float smoothed_ = 0.0f;
    float smoothGain_ = 0.005f;
    float smoothFeedback_ = -0.995f;
    std::atomic<float> value_ { 0.0f };
    juce::AudioParameterFloat* hostAdapter_ = nullptr;

protected:
    explicit ZnParamFloat (int kind, float initialValue);
};
