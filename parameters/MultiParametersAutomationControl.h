#pragma once

#include "parameters/ZnAutomationControlV1.h"

/** A control bound to the closed range of parameter ids firstId_..lastId_
    (an equaliser, delay or envelope view). Its ZnAutomationControl part stays
    unbound; it registers with the list's MultiParamControl instead. */
class MultiParametersAutomationControl : public ZnAutomationControl
{
public:
    /** Registers the control with the list's range registry; listener, when
        given, becomes a change listener. list must not be null.
        Message thread. */
    MultiParametersAutomationControl (ZnParameterList* list, int first, int last,
                                      juce::ChangeListener* listener);

    /** Unregisters the control; after it returns no mark reaches it. */
    ~MultiParametersAutomationControl() override;

    ZnParameterList* list_;
    int firstId_;
    int lastId_;
};
