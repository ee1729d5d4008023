// XRDParameterList: publishing the host parameters (the list's side of the
// adapters; message thread, once, from initParams) and telling the host of
// values the audio thread changed.

#include "parameters/LocalParameters.h"

#include "parameters/juceParameterBool.h"
#include "parameters/juceParameterFloat.h"
#include "parameters/juceParameterFloatLog.h"
#include "parameters/juceParameterInt.h"
#include "riffbox/XRDRiffbox.h"

void XRDParameterList::prepareRiffTiming()
{
    if (riffPlayer_ == nullptr)
        return;
    // Hands over the address of the list's own riff, so editedRiff_ must stay in place for as long
    // as the player uses it.
    riffPlayer_->setEditedRiff (&editedRiff_);
    riffPlayer_->setTimeSignature (editedRiff_.timeSignature);
    riffPlayer_->setQuantize (editedRiff_.quantize);
}

void XRDParameterList::publishHostParameters (juce::AudioProcessor& processor)
{
    for (int id = 0; id <= lastHostParameterId; ++id)
    {
        auto* param = idTable_[(size_t) id];
        // A parameter that already has an adapter is skipped, so a second call does not publish it
        // twice. Ids run upwards, so the processor receives the parameters in id order.
        if (param == nullptr || ! param->hostVisible_ || param->hostParameter_ != nullptr)
            continue;

        std::unique_ptr<juce::RangedAudioParameter> adapter;
        // kind_ must name the real class, as static_cast checks nothing at run time; a kind with
        // no case asserts in a debug build and is left unpublished.
        switch (param->kind_)
        {
            case ZnParam::kindFloat:
                adapter = std::make_unique<juceParameterFloat> (*static_cast<ZnParamFloat*> (param));
                break;
            case ZnParam::kindFloatLog:
                adapter = std::make_unique<juceParameterFloatLog> (*static_cast<ZnParamFloatLog*> (param),
                                                                   juce::String (id), param->name_, param->min_,
                                                                   param->max_, param->default_);
                break;
            case ZnParam::kindInt:
                adapter = std::make_unique<juceParameterInt> (*static_cast<ZnParamInt*> (param));
                break;
            case ZnParam::kindBool:
                adapter = std::make_unique<juceParameterBool> (*static_cast<ZnParamBool*> (param));
                break;
            default:
                jassertfalse;
                continue;
        }

        param->attachHostParameter (adapter.get());
        // The plain pointer is taken before release() empties the unique_ptr. From addParameter
        // on, the processor owns the adapter and the parameter merely points to it.
        auto* published = adapter.get();
        processor.addParameter (adapter.release());
        showCurrentValueToHost (*param, *published);
    }
}

void XRDParameterList::showCurrentValueToHost (ZnParam& param, juce::RangedAudioParameter& adapter)
{
    // The adapter starts at the default; a parameter whose value differs
    // (a fixed value, a dispatch consequence) is shown as it is, silently.
    const float current = getParameter (param.id_);
    const float normalised = param.kind_ == ZnParam::kindBool ? (current > 0.5f ? 1.0f : 0.0f)
                                                             : adapter.convertTo0to1 (current);
    if (adapter.getValue() == normalised)
        return;
    // setValue, unlike setValueNotifyingHost, does not tell the host's listeners. The flag covers
    // this one call; left set, it would mark later changes too.
    param.programSetting_ = true;
    adapter.setValue (normalised);
    param.programSetting_ = false;
}

bool XRDParameterList::deferHostNotification (int id) noexcept
{
    // False leaves the notification to the caller. True means the id was posted with the adapter's
    // normalised value, or 0 without an adapter, so the caller must not notify the host as well.
    if (! audioThreads_.isAudioThread())
        return false;
    const auto* param = getParam (id);
    hostNotifications_.post (id, param != nullptr && param->hostParameter_ != nullptr ? param->hostParameter_->getValue() : 0.0f);
    return true;
}

void XRDParameterList::notifyHostOf (int id)
{
    // An id with no parameter is ignored.
    if (auto* param = getParam (id))
        param->notifyHostListeners();
}
