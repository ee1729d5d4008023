#pragma once

#include "foundation/ParamControlsBase.h"
#include "parameters/ZnControlSlots.h"

#include <memory>

class ZnAutomationControl;

/** The controls bound to one parameter, without duplicates. Each ZnParam owns
    one. The untyped pointers are ZnAutomationControl pointers. */
class ParamControls : public ParamControlsBase
{
public:
    /** How many controls one parameter can show at once. A registration
        beyond it is refused (the control is then never refreshed). */
    static constexpr int maxControls = 16;

    /** A new, empty registry: the factory that this layer gives ZnParam
        (ZnParam::setControlsFactory). */
    static std::unique_ptr<ParamControlsBase> create();

    /** Marks every registered control but sender; index is not used. */
    void triggerUpdate (void* sender, int index) override;
    /** Registers the control once; a second registration changes nothing. */
    void addControl (void* control) override;
    /** Unregisters the control; returns once no mark can still reach it. */
    void removeControl (void* control) override;
    void checkUpdate() override;
    int size() override { return items_.size(); }

private:
    ZnControlSlots<ZnAutomationControl, maxControls> items_;
};
