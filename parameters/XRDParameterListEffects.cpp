#include "parameters/LocalParameters.h"

#include "dsp/ZnFxModuleV1.h"
#include "dsp/ZnFxParameterDispatch.h"
#include "presets/ZnPreset.h"

// The effects parameters (ids 46..306): the store step, then the rack's own
// dispatch. Work that allocates (gain tables, filter designs and fades,
// delay lines, impulse responses) is left for the message thread when the
// change arrives on one of the instance's audio threads; plain values reach the
// rack at once.

namespace
{
/** Effects changes that only store numbers in the rack (no allocation, no
    lock the audio thread waits for). */
bool isPlainEffectsChange (int id) noexcept
{
    switch (id)
    {
        case FX_Comp_Toggle:
        case FX_Comp_AttackTime:
        case FX_Comp_ReleaseTime:
        case FX_EQ_MakeupGain:
        case FX_Delay_Toggle:
        case FX_Delay_Send:
        case FX_Delay_Send_Reverb:
        case FX_Reverb_VolumeGain:
        case FX_Reverb_Send:
            return true;
        default:
            break;
    }
    return (id >= FX_Comp_RMSDetection && id <= FX_Comp_CFReleaseTime)
        || (id >= FX_Delay_Feedback1 && id <= FX_Delay_LowcutEnabled6);
}
} // namespace

void XRDParameterList::dispatchEffects (int id, float value)
{
    getParam (id)->setValueAsFloat (value);
    if (fxModule_ == nullptr)
        return;
    if (isPlainEffectsChange (id))
    {
        applyEffects (id, value);
        return;
    }
    // Redesigns and tables allocate and take the effects' locks: only the
    // message thread (and a thread restoring a state) does them at once; a
    // restore's scope gathers them for its end (runNow leaves them). A
    // host's audio thread may bring a change before its first block has made
    // it known, so every other thread leaves the work, which the message
    // thread (or, offline, the next block) carries out. Work done at once
    // replaces the work left for the same id and never overlaps a drain.
    if (mayWorkAtOnce())
        deferredChanges_.runNow (id, value);
    else
        deferredChanges_.post (id, value);
}

bool XRDParameterList::mayWorkAtOnce() const noexcept
{
    if (audioThreads_.mayWorkAtOnce())
        return true;
    return loading_.load() && loadingThread_.load() == juce::Thread::getCurrentThreadId();
}

void XRDParameterList::applyEffects (int id, float value)
{
    if (fxModule_ != nullptr)
        ZnFxParameterDispatch::apply (*fxModule_, id, value);
}

namespace
{
bool overlaps (int first, int last, PresetType kind)
{
    ZnPreset::Range range {};
    return ZnPreset::rangeOf (kind, range) && first <= range.last && range.first <= last;
}
} // namespace

XRDParameterList::RestoreScope::RestoreScope (XRDParameterList& list, int first, int last) : list_ (list)
{
    if (! list_.deferredChanges_.beginGathering())
        return;   // nested (only the outermost acts), or another thread restores
    auto* rack = list_.fxModule_;
    if (rack == nullptr)
        return;
    holdsEqualiser_ = overlaps (first, last, EQ);
    holdsReverb_ = overlaps (first, last, Reverb);
    list_.runEffectsWorkExclusive ([&]
    {
        if (holdsEqualiser_)
        {
            rack->mainEQ.initialised = false;
            rack->mainEQ.takeUnreadyChanges();
        }
        if (holdsReverb_)
            rack->reverb.setReady (false);
    });
}

void XRDParameterList::RestoreScope::finish()
{
    if (finished_)
        return;
    finished_ = true;
    list_.deferredChanges_.endGathering();
    auto* rack = list_.fxModule_;
    if (rack == nullptr || ! (holdsEqualiser_ || holdsReverb_))
        return;
    list_.runEffectsWorkExclusive ([&]
    {
        if (holdsEqualiser_)
        {
            // A restore that leaves every band as it was rebuilds nothing: a
            // rebuild crossfades to filters that start from silence.
            rack->mainEQ.initialised = true;
            if (rack->mainEQ.takeUnreadyChanges())
                rack->mainEQ.init();
        }
        if (holdsReverb_)
        {
            rack->reverb.setReady (true);
            rack->reverb.reprepareCurrent();
        }
    });
}

void XRDParameterList::applyDeferred (int id, float value)
{
    if (id == Max_Voices)
        rebuildVoicePool();
    else if (id >= FX_Bypassed && id <= FX_ChannelEQ_2_Enabled8)
        applyEffects (id, value);
}
