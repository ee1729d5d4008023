#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZnParamFloat;

/** The host's view of one linear float parameter: min_ to max_ in 0.01 steps,
    default default_, the framework's two-decimal text.

    Owned by the processor (addParameter); keeps a non-owning pointer to the
    bound parameter, which lives as long as the processor's parameter list.
    A value the host sets reaches the list's dispatch through valueChanged;
    values the program sets come back here through the bound parameter's
    setParamValue and are not dispatched again. */
class juceParameterFloat : public juce::AudioParameterFloat
{
public:
    /** Builds the host parameter for bound (its ID is the decimal id text,
        its name name_). Message thread. */
    explicit juceParameterFloat (ZnParamFloat& bound);
    ~juceParameterFloat() override;

    /** A change may move other parameters (the dispatch's consequences). */
    bool isMetaParameter() const override { return true; }

    ZnParamFloat& bound_;

protected:
    /** The framework's call after a normalised value was stored: drops the
        program's own reports, values during a gesture and values equal to
        the current one within 2^-23; else hands the value to the dispatch
        and marks the parameter's controls. Any thread the host uses;
        no allocation, no lock. */
    void valueChanged (float newValue) override;
};
