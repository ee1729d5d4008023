/*
 * Builds an integer host parameter from the bound parameter's id, name and limits, and passes
 * values the host sets to the shared gate.
 */
#include "parameters/juceParameterInt.h"

#include "parameters/ZnHostValueGate.h"
#include "foundation/ZnParamInt.h"

juceParameterInt::juceParameterInt (ZnParamInt& bound)
    : juce::AudioParameterInt (juce::ParameterID { juce::String (bound.id_), 1 }, bound.name_, (int) bound.min_,
                               (int) bound.max_, (int) bound.default_),
      bound_ (bound)
{
}

juceParameterInt::~juceParameterInt() = default;

void juceParameterInt::valueChanged (int newValue)
{
    ZnHostValueGate::applyInt (bound_, newValue);
}
