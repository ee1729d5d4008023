/*
 * Ties a control's lifetime to its parameter's registry: the constructor looks the parameter up
 * and joins, the destructor leaves under the same null checks.
 */
#include "parameters/ZnAutomationControlV1.h"

#include "foundation/ZnParameterListV1.h"
#include "parameters/ZnAutomationWindowHook.h"

ZnAutomationControl::ZnAutomationControl() = default;

ZnAutomationControl::ZnAutomationControl (ZnParameterList* list, int id, juce::ChangeListener* listener)
    : paramId_ (id), paramList_ (list)
{
    // Returning here leaves param_ null, which is what makes the destructor skip the
    // unregistering.
    if (list == nullptr)
        return;

    param_ = list->getParam (id);
    jassert (param_ != nullptr);
    if (param_ != nullptr && param_->controls_ != nullptr)
        param_->controls_->addControl (this);
    if (listener != nullptr)
        addChangeListener (listener);
}

ZnAutomationControl::~ZnAutomationControl()
{
    if (param_ != nullptr && param_->controls_ != nullptr)
        param_->controls_->removeControl (this);
}

void ZnAutomationControl::popUpAutomationWindow()
{
    ZnAutomationWindowHook::open (paramList_, paramId_);
}
