#pragma once

// The parameter list as the plug-in makes it for a state or preset load: read
// from the process's settings store, every parameter at its default, and an
// effects rack registered with it (the rack's reverb builds no convolution
// engine). The database switch at the end of a state load is stubbed: it
// only records the name it would load.

#include "FuzzSupport.h"
#include "tests/parameters/ParameterListFixture.h"

#include "dsp/ZnFxModuleV1.h"

namespace torvellfuzz
{
struct FuzzParameterList
{
    FuzzParameterList()
    {
        dataRoot();
        list = std::make_unique<XRDParameterList> (&api, &instrument, nullptr);
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            list->setParameter (id, list->getParam (id)->default_);
        list->changeDatabase_ = [this] (const juce::String& name, bool) { requestedDatabase = name; };
        rack = std::make_unique<ZnFxModuleV1> (&instrument, list.get(), ZnReverbV1::EngineStart::onRelease);
    }

    ~FuzzParameterList()
    {
        rack.reset();   // unregisters itself from the list
        list.reset();
    }

    NullExtApi api;
    NullInstrument instrument;
    std::unique_ptr<XRDParameterList> list;
    std::unique_ptr<ZnFxModuleV1> rack;
    juce::String requestedDatabase;
};
} // namespace torvellfuzz
