#include "parameters/LocalParameters.h"

// The plug-in state XML. Until the full state lands this writes and reads
// the parameter values only.

std::unique_ptr<juce::XmlElement> XRDParameterList::saveState()
{
    auto state = std::make_unique<juce::XmlElement> ("XRD_STATE");
    for (int id = 0; id < numParameters; ++id)
    {
        auto* param = getParam (id);
        auto* element = state->createNewChildElement ("Param");
        element->setAttribute ("Name", param->name_);
        element->setAttribute ("Value", (double) getParameter (id));
    }
    return state;
}

void XRDParameterList::loadState (const juce::XmlElement& state)
{
    if (! state.hasTagName ("XRD_STATE"))
        return;
    for (auto* element : state.getChildWithTagNameIterator ("Param"))
    {
        const int id = findParameterId (element->getStringAttribute ("Name").toLowerCase());
        if (id >= 0)
            setParameter (id, (float) element->getDoubleAttribute ("Value", (double) getParameter (id)));
    }
    if (changeDatabase_ && state.hasAttribute ("DBName"))
        changeDatabase_ (state.getStringAttribute ("DBName"), false);
}
