#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZnParamBool;

/** The host's view of one switch: off or on, on by default when default_ is
    above 0.5. Ownership and value handling as juceParameterFloat; the host
    turning it on dispatches +1, off -1. Its normalised value is always
    exactly 0 or 1: a host value in between is stored as the state it reads
    as (0.33 as 0, 0.67 as 1). */
class juceParameterBool : public juce::AudioParameterBool
{
public:
    explicit juceParameterBool (ZnParamBool& bound);
    ~juceParameterBool() override;

    bool isMetaParameter() const override { return true; }

    ZnParamBool& bound_;

protected:
    void valueChanged (bool newValue) override;
};
