/*
 * Carries refreshes to the controls in two steps: markForRefresh passes a change to the
 * parameter's own registry and to the list's shared one, and checkControlUpdates later polls both.
 */
#include "parameters/ZnParameterListV1.h"

#include "parameters/ZnAutomationControlV1.h"
#include "engine/ZnModControl.h"

ZnParameterList::ZnParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument)
    : multiControls_ (std::make_unique<MultiParamControl>()),
      modControl_ (std::make_unique<ZnModControl> (instrument, this)),
      api_ (api),
      instrument_ (instrument)
{
    for (auto& slot : controllerMap_)
        slot.store (-1, std::memory_order_relaxed);
}

ZnParameterList::~ZnParameterList() = default;

void ZnParameterList::markForRefresh (int id, ZnAutomationControl* sender) noexcept
{
    auto* param = getParam (id);
    // An id without a parameter stops here, before the shared registry hears of it.
    if (param == nullptr)
        return;
    if (param->controls_ != nullptr)
        param->controls_->triggerUpdate (sender, -1);
    // This registry is not tied to one parameter, so it is told which id changed, where the call
    // above passes -1.
    multiControls_->triggerUpdate (sender, id);
}

void ZnParameterList::checkControlUpdates()
{
    for (int id = 0; id < numParameters; ++id)
        if (auto* param = idTable_[(size_t) id]; param != nullptr && param->controls_ != nullptr)
            param->controls_->checkUpdate();
    multiControls_->checkUpdate();
}
