#pragma once

#include "foundation/ParamControlsBase.h"
#include "parameters/ZnControlSlots.h"

class MultiParametersAutomationControl;

/** The controls bound to a closed range of parameter ids; one per parameter
    list. The range is copied from each control when it registers. The untyped
    pointers are MultiParametersAutomationControl pointers. */
class MultiParamControl : public ParamControlsBase
{
public:
    /** How many range-bound views one list can have at once. */
    static constexpr int maxControls = 64;

    /** Marks every registered control whose range holds index (a parameter
        id), except sender. */
    void triggerUpdate (void* sender, int index) override;
    /** Registers the control with its current range; no duplicate test. */
    void addControl (void* control) override;
    /** Unregisters the first registration of the control; returns once no
        mark can still reach it. */
    void removeControl (void* control) override;
    void checkUpdate() override;
    int size() override { return items_.size(); }

private:
    ZnControlSlots<MultiParametersAutomationControl, maxControls> items_;
};
