#include "dsp/ZnFxParameterDispatch.h"

#include "dsp/ZnFxModuleV1.h"

#include <algorithm>

namespace
{
bool on (float v) noexcept
{
    return v > 0.5f;
}

/** An equaliser's own switch: a change of its on state fades it in or out. */
void setEqualiserOn (ZnEQV1& eq, float value)
{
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
    static const ZnEQParamType rows[] = { eqType, eqFrequency, eqQ, eqGain, eqOrder, eqActivated, eqEnabled };
    if (offset < 0 || offset >= 56)
        return false;
    const auto row = rows[offset / 8];
    // Band types and orders outside their tables are limited to them.
    if (row == eqType)
        value = (float) juce::jlimit (0, 4, (int) value);
    else if (row == eqOrder)
        value = (float) juce::jlimit (1, 6, (int) value);
    eq.setParam (offset % 8, row, value);
    return true;
}

void applyDelay (ZnFxModuleV1& rack, int id, float value)
{
    auto& d = rack.delay;
    if (id == 118)
        d.setGrid (juce::jlimit (0, (int) ZnDelayCore::vecCoeffDelay_.size() - 1, (int) value));
    else if (id == 119)
        rack.setDelayBpm (value);
    else if (id == 120)
        rack.setDelayBpmSync (on (value));
    else if (id == 121 || id == 122)
    {
        if (d.sendLock.load())
            return; // the view holds the sends
        if (id == 121)
            d.setSendDb (value);
        else
            d.setReverbSendDb (value);
    }
    else
    {
        const int group = (id - 123) / 6, n = (id - 123) % 6;
        auto& c = d.instance (n);
        switch (group)
        {
            case 0: d.setActivated (n, on (value)); break;
            case 1: d.setEnabled (n, on (value)); break;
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
        case 183: r.setOn (on (value)); break;
        case 184: r.setBassOn (on (value)); break;
        case 185: r.setTrebleOn (on (value)); break;
        case 186: r.setIRType (juce::jlimit (0, ZnReverbV1::userType, (int) value)); break;
        case 187: r.setRoomSize ((int) value); break;
        case 188: r.setPreDelayMs ((int) value); break;
        case 189: r.setBassGainDb (value); break;
        case 190: r.setTrebleGainDb (value); break;
        case 191: r.setVolumeDb (value); break;
        case 192:
            if (! r.sendLock.load())
                r.setSendDb (value);
            break;
        default: break;
    }
}
} // namespace

bool ZnFxParameterDispatch::apply (ZnFxModuleV1& rack, int id, float value)
{
    auto& comp = rack.compressor;
    switch (id)
    {
        case 46:
        {
            // Every set, changed or not: the rack in use (on) or bypassed (off).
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
        case 47: return true; // switch record only
        case 48: comp.setAttack (value); return true;
        case 49: comp.setRelease (value); return true;
        case 50:
            if (comp.isSoftKnee() != on (value))
                comp.setSoftKnee (on (value));
            return true;
        case 51: comp.setThreshold (value); return true;
        case 52: comp.setRatio (std::max (1.0f, value)); return true; // 1/ratio: never 0 or below
        case 53: comp.setRmsDetection (on (value)); return true;
        case 54: comp.setAutoGain (on (value)); return true;
        case 55: comp.setAutoRelease (on (value)); return true;
        case 56: comp.setMakeupGain (value); return true;
        case 57: comp.setCrestAttack (value); return true;
        case 58: comp.setCrestRelease (value); return true;
        case 59: setEqualiserOn (rack.mainEQ, value); return true;
        case 60: rack.mainEQ.setOutputGainDb (value); return true;
        case 117: return true; // switch record only
        case 193: setEqualiserOn (rack.channelEQ1, value); return true;
        case 250: setEqualiserOn (rack.channelEQ2, value); return true;
        default: break;
    }
    if (id >= 61 && id <= 116)
        return applyBand (rack.mainEQ, id - 61, value);
    if (id >= 118 && id <= 182)
    {
        applyDelay (rack, id, value);
        return true;
    }
    if (id >= 183 && id <= 192)
    {
        applyReverb (rack.reverb, id, value);
        return true;
    }
    if (id >= 194 && id <= 249)
        return applyBand (rack.channelEQ1, id - 194, value);
    if (id >= 251 && id <= 306)
        return applyBand (rack.channelEQ2, id - 251, value);
    return false;
}
