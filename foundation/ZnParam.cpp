/*
 * Implements what all parameter kinds share: the definition, float access that dispatches on
 * kind_, and the route to the host. A kind's setParamValue calls pushToHost, which updates the
 * host parameter and then messages its listeners, unless the owning list defers that;
 * notifyHostListeners can send the message later. The casts are unchecked, so kind_ must match the
 * object's real class.
 */
#include "foundation/ZnParam.h"

#include "foundation/ZnParamBool.h"
#include "foundation/ZnParamFloat.h"
#include "foundation/ZnParamInt.h"
#include "foundation/ZnParameterListV1.h"

namespace
{
std::atomic<ZnParam::ControlsFactory> controlsFactory { nullptr };
} // namespace

ZnParam::ZnParam (int kind) : kind_ (kind) {}

ZnParam::~ZnParam() = default;

void ZnParam::setControlsFactory (ControlsFactory factory) noexcept
{
    controlsFactory.store (factory);
}

void ZnParam::assignParam (juce::String name, int id, float min, float max, float defaultValue,
                           juce::String tooltip, ZnParam** table, bool resettable)
{
    jassert (id >= 0 && id < 354);
    name_ = std::move (name);
    id_ = id;
    min_ = min;
    max_ = max;
    default_ = defaultValue;
    tooltip_ = std::move (tooltip);
    table[id] = this;
    resettable_ = resettable;
    programSetting_ = false;
    hostSetting_ = false;
    // Loaded once, so the null test and the call use the same pointer even if another thread sets
    // the factory meanwhile.
    const auto makeControls = controlsFactory.load();
    controls_ = makeControls != nullptr ? makeControls() : nullptr;
}

void ZnParam::setValueAsFloat (float v) noexcept
{
    switch (kind_)
    {
        case kindFloat:
        case kindFloatLog: static_cast<ZnParamFloat*> (this)->setParamValue (v); break;
        case kindInt:      static_cast<ZnParamInt*> (this)->setParamValue (v); break;
        case kindBool:     static_cast<ZnParamBool*> (this)->setParamValue (v); break;
        default:           jassertfalse; break;
    }
}

float ZnParam::getValueAsFloat() const noexcept
{
    switch (kind_)
    {
        case kindFloat:
        case kindFloatLog: return static_cast<const ZnParamFloat*> (this)->getValue();
        case kindInt:      return (float) static_cast<const ZnParamInt*> (this)->getValue();
        case kindBool:     return static_cast<const ZnParamBool*> (this)->getValue() ? 1.0f : 0.0f;
        default:           jassertfalse; return 0.0f;
    }
}

void ZnParam::pushToHost (float normalised)
{
    // Needs no null test: the setters call this only with hostAdapter_ set, and
    // attachHostParameter sets both pointers together.
    hostParameter_->setValue (normalised);
    // Deferring loses no value, since notifyHostListeners reads it back from the host parameter.
    if (owner_ != nullptr && owner_->deferHostNotification (id_))
        return;
    hostParameter_->sendValueChangedMessageToListeners (normalised);
}

void ZnParam::notifyHostListeners()
{
    if (hostParameter_ != nullptr)
        hostParameter_->sendValueChangedMessageToListeners (hostParameter_->getValue());
}
