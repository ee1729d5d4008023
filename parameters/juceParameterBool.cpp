#include "parameters/juceParameterBool.h"

#include "parameters/ZnHostValueGate.h"
#include "parameters/ZnParamBool.h"

juceParameterBool::juceParameterBool (ZnParamBool& bound)
    : juce::AudioParameterBool (juce::ParameterID { juce::String (bound.id_), 1 }, bound.name_, bound.default_ > 0.5f),
      bound_ (bound)
{
}

juceParameterBool::~juceParameterBool() = default;

void juceParameterBool::valueChanged (bool newValue)
{
    ZnHostValueGate::applyBool (bound_, newValue);
}
