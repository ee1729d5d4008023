/*
 * Carries refresh requests from whichever thread changes a value over to the message thread:
 * markForRefresh flags the parameter's own controls and the range-bound ones, and
 * checkControlUpdates later runs what was flagged.
 */
#include "foundation/ZnParameterListV1.h"

ZnParameterList::ZnParameterList (std::unique_ptr<ParamControlsBase> rangeControls)
    : multiControls_ (std::move (rangeControls))
{
    // -1 lies outside 0..353, so getParam gives null for a slot nobody has assigned.
    for (auto& slot : controllerMap_)
        slot.store (-1, std::memory_order_relaxed);
}

ZnParameterList::~ZnParameterList() = default;

void ZnParameterList::markForRefresh (int id, ZnAutomationControl* sender) noexcept
{
    auto* param = getParam (id);
    if (param == nullptr)
        return;
    if (param->controls_ != nullptr)
        param->controls_->triggerUpdate (sender, -1);
    if (multiControls_ != nullptr)
        multiControls_->triggerUpdate (sender, id);
}

void ZnParameterList::checkControlUpdates()
{
    for (int id = 0; id < numParameters; ++id)
        if (auto* param = idTable_[(size_t) id]; param != nullptr && param->controls_ != nullptr)
            param->controls_->checkUpdate();
    if (multiControls_ != nullptr)
        multiControls_->checkUpdate();
}
