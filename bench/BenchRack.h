#pragma once

#include "bench/BenchApi.h"
#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnInstrument.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnUtility.h"
#include "parameters/LocalParameters.h"

#include <memory>

/** The effects rack as the plug-in builds it: a real parameter list with every default
    dispatched, the rack re-rated to the engine's rate. */
struct BenchRack
{
    explicit BenchRack (double engineRate)
    {
        api.list = list.get();
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            list->setParameter (id, list->getParam (id)->default_);
        rack.reInit (true);
        rack.setEngineRate ((float) engineRate);
        rack.reInit (false);
    }

    bool powersReady = (ZnUtility::initPowerOf2(), true);
    BenchApi api;
    ZnInstrument instrument;
    std::unique_ptr<XRDParameterList> list = std::make_unique<XRDParameterList> (
        &api, &instrument, nullptr, [] (const juce::String&) { return juce::String ("KeyNotFound"); },
        LocalAppInfo::getInstance());
    ZnFxModuleV1 rack { &instrument, list.get() };
};
