/*
 * Filters values coming from the host and hands those that pass to the parameter's callback. Each
 * apply method compares in the parameter's own type first and converts to the callback's float
 * last.
 */
#include "parameters/ZnHostValueGate.h"

#include "foundation/ZnParamBool.h"
#include "foundation/ZnParamFloat.h"
#include "foundation/ZnParamInt.h"
#include "foundation/ZnParameterListV1.h"

#include <cmath>

namespace
{
constexpr float singleEpsilon = 1.0f / 8388608.0f;   // 2^-23
}

bool ZnHostValueGate::blocked (const ZnParam& param)
{
    return param.programSetting_.load() || param.gestureOpen_.load();
}

void ZnHostValueGate::deliver (ZnParam& param, float value)
{
    // Raised only around the callback, so that a setParamValue reached from it stores the value
    // without pushing it back to the host.
    param.hostSetting_ = true;
    if (param.valueCallback_)
        param.valueCallback_ (param.id_, value);
    param.hostSetting_ = false;
    if (param.owner_ != nullptr)
        param.owner_->markForRefresh (param.id_, nullptr);
}

void ZnHostValueGate::applyFloat (ZnParamFloat& param, float value)
{
    if (blocked (param))
        return;
    const float current = param.owner_ != nullptr ? param.owner_->getParameter (param.id_) : param.getValue();
    // The bound is absolute, not relative: from 0.5, a move of 0.0000001 is dropped and one of
    // 0.01 is delivered.
    if (std::abs (value - current) <= singleEpsilon)
        return;
    deliver (param, value);
}

void ZnHostValueGate::applyInt (ZnParamInt& param, int value)
{
    if (blocked (param) || value == param.getValue())
        return;
    deliver (param, (float) value);
}

void ZnHostValueGate::applyBool (ZnParamBool& param, bool on)
{
    if (blocked (param) || on == param.getValue())
        return;
    deliver (param, on ? 1.0f : -1.0f);
}
