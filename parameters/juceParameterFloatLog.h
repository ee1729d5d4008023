#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZnParamFloatLog;

/** The host's view of one frequency parameter: start to end (20 to 20000 Hz)
    on a logarithmic scale, normalised n giving start x (end / start)^n, no
    snapping; its text is the value with two decimals ("1000.00").

    Ownership and value handling as juceParameterFloat. */
class juceParameterFloatLog : public juce::AudioParameterFloat
{
public:
    /** Message thread. idText is the decimal parameter id. */
    juceParameterFloatLog (ZnParamFloatLog& bound, const juce::String& idText, const juce::String& name,
                           float start, float end, float defaultValue);
    ~juceParameterFloatLog() override;

    bool isMetaParameter() const override { return true; }

    /** The logarithmic mapping, single precision. */
    static float frequencyFromNormalised (float start, float end, float normalised) noexcept;
    static float normalisedFromFrequency (float start, float end, float frequency) noexcept;

    /** The value with exactly two decimals and no exponent, cut to
        maximumLength characters when that is above 0. */
    static juce::String frequencyText (float value, int maximumLength);

    ZnParamFloatLog& bound_;

protected:
    /** As juceParameterFloat::valueChanged. */
    void valueChanged (float newValue) override;
};
