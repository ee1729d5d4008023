/*
 * Ties a view's entry in the list's range registry to its lifetime.
 */
#include "parameters/MultiParametersAutomationControl.h"

#include "foundation/ZnParameterListV1.h"

MultiParametersAutomationControl::MultiParametersAutomationControl (ZnParameterList* list, int first, int last,
                                                                    juce::ChangeListener* listener)
    : list_ (list), firstId_ (first), lastId_ (last)
{
    jassert (list != nullptr);
    if (listener != nullptr)
        addChangeListener (listener);
    // The ids must be set by now, since addControl copies them.
    list_->multiControls_->addControl (this);
}

MultiParametersAutomationControl::~MultiParametersAutomationControl()
{
    // Must precede destruction of the base part, which holds the flag that marks write.
    list_->multiControls_->removeControl (this);
}
