#pragma once

#include "engine/ZnPluginExtAPI.h"
#include "parameters/LocalParameters.h"

/** The processor as the dispatch sees it: changes from the audio side go back into the list. */
struct BenchApi : ZnPluginExtAPI
{
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override { setParameterFromAudio (id, value); }
    void setParameterFromAudio (int id, float value) override
    {
        if (list != nullptr)
            list->setParameter (id, value);
    }

    XRDParameterList* list = nullptr;
};
