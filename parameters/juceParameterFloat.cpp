/*
 * Presents a float parameter to the host in steps of 0.01 and passes each value set there on to
 * the gate.
 */
#include "parameters/juceParameterFloat.h"

#include "parameters/ZnHostValueGate.h"
#include "foundation/ZnParamFloat.h"

// The base takes its id, name, range and default from bound here, so those must be filled in
// beforehand.
juceParameterFloat::juceParameterFloat (ZnParamFloat& bound)
    : juce::AudioParameterFloat (juce::ParameterID { juce::String (bound.id_), 1 }, bound.name_,
                                 juce::NormalisableRange<float> (bound.min_, bound.max_, 0.01f), bound.default_),
      bound_ (bound)
{
}

juceParameterFloat::~juceParameterFloat() = default;

void juceParameterFloat::valueChanged (float newValue)
{
    ZnHostValueGate::applyFloat (bound_, newValue);
}
