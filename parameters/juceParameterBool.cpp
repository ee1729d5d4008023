#include "parameters/juceParameterBool.h"

#include "parameters/ZnHostValueGate.h"
#include "foundation/ZnParamBool.h"

juceParameterBool::juceParameterBool (ZnParamBool& bound)
    : juce::AudioParameterBool (juce::ParameterID { juce::String (bound.id_), 1 }, bound.name_, bound.default_ > 0.5f),
      bound_ (bound)
{
}

juceParameterBool::~juceParameterBool() = default;

void juceParameterBool::valueChanged (bool newValue)
{
    // The framework has stored the host's normalised value as it came. A
    // switch keeps exactly 0 or 1, so an in-between value is stored again as
    // the state it reads as; that store calls back here with it. setValue and
    // getValue are public through the base interface only.
    auto& stored = static_cast<juce::AudioProcessorParameter&> (*this);
    const float exact = newValue ? 1.0f : 0.0f;
    if (stored.getValue() != exact)
    {
        stored.setValue (exact);
        return;
    }
    ZnHostValueGate::applyBool (bound_, newValue);
}
