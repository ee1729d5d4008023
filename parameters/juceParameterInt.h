#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZnParamInt;

/** The host's view of one integer parameter: min_ to max_ and default_, each
    cut toward zero; the framework's text. Ownership and value handling as
    juceParameterFloat; a value equal to the current one is dropped, another
    is dispatched as a float without fraction. */
class juceParameterInt : public juce::AudioParameterInt
{
public:
    explicit juceParameterInt (ZnParamInt& bound);
    ~juceParameterInt() override;

    bool isMetaParameter() const override { return true; }

    ZnParamInt& bound_;

protected:
    void valueChanged (int newValue) override;
};
