#pragma once

#include "parameters/LocalParameters.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnModControl.h"
#include "foundation/ZnUtility.h"
#include "foundation/LocalAppInfo.h"
#include "engine/ZnPluginExtAPI.h"

#include <memory>
#include <vector>

/** The controller's queue and GUI flags, recorded. */
struct RecordingTargets : XRDDispatchTargets
{
    void queueCtrlMsg (const ZnCtrlMsg& message) override { messages.push_back (message); }
    void raiseGuiFlag (int index) override { flags.push_back (index); }
    int count (int flag) const { return (int) std::count (flags.begin(), flags.end(), flag); }

    std::vector<ZnCtrlMsg> messages;
    std::vector<int> flags;
};

/** The processor as the dispatch sees it: changes from the audio side go
    back into the list; audio suspension is recorded. */
struct LoopbackApi : ZnPluginExtAPI
{
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override { setParameterFromAudio (id, value); }
    void setParameterFromAudio (int id, float value) override
    {
        if (list != nullptr)
            list->setParameter (id, value);
    }
    void suspendAudioIO (bool suspend) override { suspends.push_back (suspend); }

    XRDParameterList* list = nullptr;
    std::vector<bool> suspends;
};

/** A real parameter list on a real engine root (no sample database), with
    every default dispatched once as at start-up; not live until makeLive. */
struct DispatchFixture
{
    DispatchFixture()
    {
        ZnUtility::initPowerOf2();
        list = std::make_unique<XRDParameterList> (&api, &instrument, nullptr,
                                                   [] (const juce::String&) { return juce::String ("KeyNotFound"); },
                                                   LocalAppInfo::getInstance());
        api.list = list.get();
        list->dispatchTargets_ = &targets;
    }

    /** Dispatches every default in id order, as the start-up does. */
    void dispatchDefaults()
    {
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            list->setParameter (id, list->getParam (id)->default_);
        api.suspends.clear();
        targets.messages.clear();
        targets.flags.clear();
    }

    void makeLive() { list->preparedState_ = 1; }
    void set (int id, float value) { list->setParameter (id, value); }
    float get (int id) { return list->getParameter (id); }

    LoopbackApi api;
    ZnInstrument instrument;
    RecordingTargets targets;
    std::unique_ptr<XRDParameterList> list;
};

/** The calling thread renders the list's instance for the scope. */
struct AsAudioThread
{
    explicit AsAudioThread (XRDParameterList& l) : list (l) { list.audioThreads_.enter(); }
    ~AsAudioThread() { list.audioThreads_.leave(); }
    XRDParameterList& list;
};
