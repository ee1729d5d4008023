/*
 * Routes one stored parameter value to the rack block that acts on it. Ids with their own meaning
 * are matched by a switch first; the rest are tested against runs of consecutive ids, where the
 * distance from the run's first id gives both the property and the band or delay line. The order
 * of ids in the enum is therefore part of this code's contract: inserting or moving one inside a
 * run shifts its successors onto other properties. Rack and equaliser switches act on a change of
 * state, while the compressor and delay toggles need nothing here because the audio side reads
 * their switch records.
 */
#include "dsp/ZnFxParameterDispatch.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"

#include <algorithm>

namespace
{
// The comparison is strict: exactly 0.5 counts as off, and so does a NaN.
bool on (float v) noexcept
{
    return v > 0.5f;
}

/** An equaliser's own switch: a change of its on state fades it in or out. */
void setEqualiserOn (ZnEQV1& eq, float value)
{
    // A repeated value must stop here, or it would start the fade again on an equaliser that is
    // already in the wanted state.
    if (on (value) == eq.on.load())
        return;
    eq.on = on (value);
    if (on (value))
        eq.fadeInWorkingInstances();
    else
        eq.startFadeOut();
}

/** Band properties by row, from the first id of an equaliser's type row. */
bool applyBand (ZnEQV1& eq, int offset, float value)
{
    // The order must match the order of the id rows in the enum, since only the position in this
    // table ties an id to its property.
    static const ZnEQParamType rows[] = { eqType, eqFrequency, eqQ, eqGain, eqOrder, eqActivated, eqEnabled };
    constexpr int bands = ZnEQV1::numInstances;   // one id per band in each row
    if (offset < 0 || offset >= (int) std::size (rows) * bands)
        return false;
    // With eight bands, offset 19 gives row 2 (eqQ) and band 3, counted from 0.
    const auto row = rows[offset / bands];
    // Band types and orders outside their tables are limited to them.
    if (row == eqType)
        value = (float) juce::jlimit (0, 4, (int) value);
    else if (row == eqOrder)
        value = (float) juce::jlimit (1, 6, (int) value);
    eq.setParam (offset % bands, row, value);
    return true;
}

// The caller has already checked that the id lies in the delay's run. Ids not named in the
// branches below are taken as per-line rows, so a new id placed before FX_Delay_Activated1 needs
// its own branch; otherwise the division below would work on a negative distance.
void applyDelay (ZnFxModuleV1& rack, int id, float value)
{
    auto& d = rack.delay;
    if (id == FX_Delay_Grid)
        d.setGrid (juce::jlimit (0, (int) ZnDelayCore::vecCoeffDelay_.size() - 1, (int) value));
    else if (id == FX_Delay_BPM)
        rack.setDelayBpm (value);
    else if (id == FX_Delay_BPMSync)
        rack.setDelayBpmSync (on (value));
    else if (id == FX_Delay_Send || id == FX_Delay_Send_Reverb)
    {
        // A value that arrives while the lock is held is dropped, not kept for later. One lock
        // covers both sends.
        if (d.sendLock.load())
            return; // the view holds the sends
        if (id == FX_Delay_Send)
            d.setSendDb (value);
        else
            d.setReverbSendDb (value);
    }
    else
    {
        constexpr int lines = ZnDelayV1::numInstances;   // one id per delay line in each row
        // With six lines, an id 20 past FX_Delay_Activated1 gives group 3 and n = 2: the feedback
        // of the third line.
        const int group = (id - FX_Delay_Activated1) / lines, n = (id - FX_Delay_Activated1) % lines;
        auto& c = d.instance (n);
        switch (group)
        {
            case 0: d.setActivated (n, on (value)); break;
            case 1: d.setEnabled (n, on (value)); break;
            // The cast truncates, so 0.4 would become 0 slaps; the lower limit turns it into 1.
            case 2: d.setSlaps (n, std::max (1, (int) value)); break;
            case 3: c.setFeedbackPercent (value); break;
            case 4: c.setPan (value); break;
            case 5: c.setVolumeDb (value); break;
            case 6: c.highCutOn = on (value); break;
            case 7: c.lowCutOn = on (value); break;
            case 8: d.setHighCutFrequency (n, value); break;
            case 9: d.setLowCutFrequency (n, value); break;
            default: break;
        }
    }
}

void applyReverb (ZnReverbV1& r, int id, float value)
{
    switch (id)
    {
        case FX_Reverb_Toggle: r.setOn (on (value)); break;
        case FX_Reverb_BassGainEnabled: r.setBassOn (on (value)); break;
        case FX_Reverb_TrebleGainEnabled: r.setTrebleOn (on (value)); break;
        // The user response is the highest type accepted, so larger values select it.
        case FX_Reverb_IRType: r.setIRType (juce::jlimit (0, ZnReverbV1::userType, (int) value)); break;
        case FX_Reverb_Size: r.setRoomSize ((int) value); break;
        case FX_Reverb_PreDelay: r.setPreDelayMs ((int) value); break;
        case FX_Reverb_BassGain: r.setBassGainDb (value); break;
        case FX_Reverb_TrebleGain: r.setTrebleGainDb (value); break;
        case FX_Reverb_VolumeGain: r.setVolumeDb (value); break;
        case FX_Reverb_Send:
            // As with the delay's sends, a value arriving under the lock is discarded.
            if (! r.sendLock.load())
                r.setSendDb (value);
            break;
        default: break;
    }
}
} // namespace

// The exact cases come before the ranges. An id without a case, such as FX_Reverb_Toggle, still
// reaches its block through its range.
bool ZnFxParameterDispatch::apply (ZnFxModuleV1& rack, int id, float value)
{
    auto& comp = rack.compressor;
    switch (id)
    {
        case FX_Bypassed:
        {
            // The rack in use (on) or bypassed (off). A set to the state in force changes
            // nothing: a restore sets it again, and fading the equaliser in anew or clearing
            // the reverb's tail would be heard on every note that rings through it.
            if (! rack.takeRackSwitch (on (value)))
                return true;
            // Either the switch record or the equaliser's own flag is enough for it to take part
            // in the rack's fade.
            const bool eqOn = ZnFxSwitches::isOn (rack.getSwitches().equaliser) || rack.mainEQ.on.load();
            const bool reverbOn = rack.reverb.isOn();
            if (on (value))
            {
                if (eqOn)
                    rack.mainEQ.fadeInWorkingInstances();
                if (reverbOn)
                    rack.reverb.requestReset();
            }
            else
            {
                if (eqOn)
                    rack.mainEQ.startFadeOut();
                if (reverbOn)
                    rack.reverb.startFadeOut();
            }
            return true;
        }
        // The glide between dry and compressed sound follows the switch record that the audio
        // thread reads, so the compressor itself is not told.
        case FX_Comp_Toggle: return true; // switch record only
        case FX_Comp_AttackTime: comp.setAttack (value); return true;
        case FX_Comp_ReleaseTime: comp.setRelease (value); return true;
        case FX_Comp_SoftKnee:
            if (comp.isSoftKnee() != on (value))
                comp.setSoftKnee (on (value));
            return true;
        case FX_Comp_Thres: comp.setThreshold (value); return true;
        // A NaN also ends up as 1, because std::max returns its first argument when the comparison
        // fails.
        case FX_Comp_Ratio: comp.setRatio (std::max (1.0f, value)); return true; // 1/ratio: never 0 or below
        case FX_Comp_RMSDetection: comp.setRmsDetection (on (value)); return true;
        case FX_Comp_AutoGain: comp.setAutoGain (on (value)); return true;
        case FX_Comp_AutoRelease: comp.setAutoRelease (on (value)); return true;
        case FX_Comp_MakeupGain: comp.setMakeupGain (value); return true;
        case FX_Comp_CFAttackTime: comp.setCrestAttack (value); return true;
        case FX_Comp_CFReleaseTime: comp.setCrestRelease (value); return true;
        case FX_EQ_Toggle: setEqualiserOn (rack.mainEQ, value); return true;
        case FX_EQ_MakeupGain: rack.mainEQ.setOutputGainDb (value); return true;
        case FX_Delay_Toggle: return true; // switch record only
        // The channel equalisers follow their own toggles only; the rack switch above leaves them
        // alone.
        case FX_ChannelEQ_1_Toggle: setEqualiserOn (rack.channelEQ1, value); return true;
        case FX_ChannelEQ_2_Toggle: setEqualiserOn (rack.channelEQ2, value); return true;
        default: break;
    }
    // The result of applyBand is passed on, so an offset beyond its table is reported as not
    // handled.
    if (id >= FX_EQ_FilterType1 && id <= FX_EQ_Enabled8)
        return applyBand (rack.mainEQ, id - FX_EQ_FilterType1, value);
    if (id >= FX_Delay_Grid && id <= FX_Delay_LowcutFreq6)
    {
        applyDelay (rack, id, value);
        return true;
    }
    if (id >= FX_Reverb_Toggle && id <= FX_Reverb_Send)
    {
        applyReverb (rack.reverb, id, value);
        return true;
    }
    if (id >= FX_Channel_EQ_1_FilterType1 && id <= FX_ChannelEQ_1_Enabled8)
        return applyBand (rack.channelEQ1, id - FX_Channel_EQ_1_FilterType1, value);
    if (id >= FX_Channel_EQ_2_FilterType1 && id <= FX_ChannelEQ_2_Enabled8)
        return applyBand (rack.channelEQ2, id - FX_Channel_EQ_2_FilterType1, value);
    return false;
}
