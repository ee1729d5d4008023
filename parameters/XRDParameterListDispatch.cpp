/*
 * Carries a parameter change from its id to its effects. doSetParameter picks a handler by id
 * range, and dispatchInstrument stores the value and derives what hangs on it, such as pan gains,
 * solo and mute pairs, playing position and bend ratio. Derived parameters are written through
 * setConsequent, and note triggers and releases leave as messages queued on the dispatch targets.
 * Until isLive() holds, values are still stored, but the coupling and the messages are left out.
 */
#include "parameters/LocalParameters.h"

#include "engine/ZnInstrument.h"
#include "engine/ZnModControl.h"
#include "foundation/ZnUtility.h"
#include "parameters/XRDCtrlModuleLink.h"

#include <cmath>

// The dispatch frame and the instrument parameters (ids 0..20, 325..335).
// Every case runs on the thread that changes the parameter and takes no lock
// of its own; the store step reports the value to the host parameter.

namespace
{
constexpr int wheelThresholdArticulation = 81;
constexpr int wheelThresholdVelocity = 80;
constexpr float wheelThreshold = 0.75f;

/** Whether moving a wheel from c to v crosses +threshold (and, for the
    bipolar bend, -threshold) in either direction. */
bool crossesThreshold (float c, float v, bool bipolar) noexcept
{
    // Landing exactly on the threshold does not count, but leaving it does: 0.5 to 0.75 gives
    // false, while 0.75 to 0.8 and 0.75 to 0.5 both give true. An unchanged value never crosses.
    const float t = wheelThreshold;
    if ((v > t && c <= t) || (v < t && c >= t))
        return true;
    return bipolar && ((v > -t && c <= -t) || (v < -t && c >= -t));
}
} // namespace

bool XRDParameterList::isLive() const noexcept
{
    // A state load sets many parameters in turn; side effects fired midway would act on a
    // half-restored set.
    return preparedState_.load() == 1 && ! loading_.load();
}

void XRDParameterList::doSetParameter (int id, float value)
{
    auto* param = getParam (id);
    if (param == nullptr)
        return;

    if ((id >= 0 && id <= M_Vibrato) || (id >= M_Capo_Logic_Switch && id <= M_DI_Mute))
        dispatchInstrument (id, value);
    else if ((id >= R_Feedback && id <= T_Duration) || (id >= R_Play_Toggle && id <= T_Track_Index))
        dispatchRiff (id, value);
    else if (id >= FX_Bypassed && id <= FX_ChannelEQ_2_Enabled8)
        dispatchEffects (id, value);
    else
        dispatchSettings (id, value);
}

void XRDParameterList::setConsequent (int id, float value, bool mark)
{
    // Stores without dispatching: through doSetParameter, a solo that sets a mute would run the
    // mute's coupling in turn and overwrite the requested mute. The id must exist, as it is not
    // checked.
    getParam (id)->setValueAsFloat (value);
    if (mark)
        markForRefresh (id, nullptr);
}

void XRDParameterList::queueMessage (int type, int articulation, int note, int velocity, bool engineDirect)
{
    if (dispatchTargets_ == nullptr)
        return;
    ZnCtrlMsg message;
    message.type = type;
    if (articulation >= 0)
    {
        message.ext.articulation = articulation;
        message.ext.note = note;
        message.ext.velocity = velocity;
    }
    message.preProcessed = engineDirect;
    dispatchTargets_->queueCtrlMsg (message);
}

void XRDParameterList::raiseGuiFlag (int index)
{
    if (dispatchTargets_ != nullptr)
        dispatchTargets_->raiseGuiFlag (index);
}

void XRDParameterList::updatePlayingPosition (int candidate)
{
    const int capo = intParam (M_Capo).getValue();
    const int logic = intParam (M_Capo_Logic_Switch).getValue();
    // With capo 0, a candidate of 20 becomes 13 with logic 0 and 18 otherwise. These limits belong
    // to the window widths below: 13 + 9 and 18 + 4 both end at fret 22, so change them together.
    const int position = capo > candidate ? capo : std::min (candidate, logic != 0 ? 18 : 13);
    playingPosition.store (position);

    if (ctrlModule_ != nullptr)
    {
        const int topFret = position + (logic != 0 ? 4 : 9);
        ctrlModule_->setPlayingWindow (openStringNotes_[0].load() + position, topFret,
                                       openStringNotes_[3].load() + topFret);
    }
    raiseGuiFlag (16);
}

void XRDParameterList::setSoundMode (int mode)
{
    // Mic solo, DI solo, Mic mute, DI mute for the mode.
    const bool micSolo = mode == 1, diSolo = mode == 3;
    // Mode 1 solos the mic and mutes the DI, mode 3 does the reverse, and other modes clear all
    // four. The requested mutes stay untouched, so releasing a solo later can still return to
    // them.
    if (mode == 1 || mode == 3)
    {
        setConsequent (M_Mic_Mute, diSolo ? 1.0f : 0.0f, false);
        setConsequent (M_DI_Solo, diSolo ? 1.0f : 0.0f, false);
        setConsequent (M_DI_Mute, micSolo ? 1.0f : 0.0f, false);
        setConsequent (M_Mic_Solo, micSolo ? 1.0f : 0.0f, false);
    }
    else
    {
        for (int id : { M_DI_Mute, M_Mic_Mute, M_DI_Solo, M_Mic_Solo })
            setConsequent (id, 0.0f, false);
    }
    for (int id : { M_Mic_Solo, M_Mic_Mute, M_DI_Solo, M_DI_Mute })
        markForRefresh (id, nullptr);
}

void XRDParameterList::coupleMutesToSolos()
{
    const bool micSolo = boolParam (M_Mic_Solo).getValue();
    const bool diSolo = boolParam (M_DI_Solo).getValue();
    const bool anySolo = micSolo || diSolo;
    // With a solo on, each mute is the opposite of its own solo, so two solos mute nothing. With
    // none, the requested mutes return: if the DI was not muted, a mic solo mutes it and releasing
    // that solo unmutes it.
    const bool micMute = anySolo ? ! micSolo : requestedMicMute_;
    const bool diMute = anySolo ? ! diSolo : requestedDiMute_;
    setConsequent (M_Mic_Mute, micMute ? 1.0f : 0.0f, true);
    setConsequent (M_DI_Mute, diMute ? 1.0f : 0.0f, true);
}

void XRDParameterList::coupleSolosToMutes()
{
    // Without a solo the mutes are independent. With the mic soloed and the DI muted, unmuting the
    // DI turns its solo on as well; muting both ends both solos.
    if (! boolParam (M_Mic_Solo).getValue() && ! boolParam (M_DI_Solo).getValue())
        return;
    setConsequent (M_Mic_Solo, boolParam (M_Mic_Mute).getValue() ? 0.0f : 1.0f, true);
    setConsequent (M_DI_Solo, boolParam (M_DI_Mute).getValue() ? 0.0f : 1.0f, true);
}

void XRDParameterList::dispatchInstrument (int id, float value)
{
    auto* param = getParam (id);
    switch (id)
    {
        case M_Pan:
        {
            floatParam (M_Pan).setParamValue (value);
            const float p = floatParam (M_Pan).getValue();
            // Pan only lowers the opposite side: 50 gives left 0.5 and right 1, -30 gives left 1
            // and right 0.7, and 0 leaves both at 1.
            if (p > 0.0f)
            {
                leftPanGain_.setParamValue (std::abs (1.0f - p / 100.0f));
                rightPanGain_.setParamValue (1.0f);
            }
            else
            {
                leftPanGain_.setParamValue (1.0f);
                rightPanGain_.setParamValue (std::abs (1.0f + p / 100.0f));
            }
            return;
        }
        case M_Width:
            floatParam (M_Width).setParamValue (value, value / 100.0f);
            return;
        case M_Sound_Mode:
            intParam (M_Sound_Mode).setParamValue (value);
            if (isLive())
                setSoundMode (intParam (M_Sound_Mode).getValue());
            return;
        case M_Mic_Solo:
        case M_DI_Solo:
            boolParam (id).setParamValue (value);
            if (isLive())
                coupleMutesToSolos();
            return;
        case M_Mic_Mute:
        case M_DI_Mute:
            (id == M_Mic_Mute ? requestedMicMute_ : requestedDiMute_) = value > 0.5f;
            // The request above is kept even while a state loads and the coupling is skipped, so a
            // solo released later finds it.
            boolParam (id).setParamValue (value);
            if (isLive())
                coupleSolosToMutes();
            return;
        case M_Capo:
        {
            // Read before the store, because the position moves by as many frets as the capo: capo
            // 0 to 3 takes position 5 to 8.
            const int oldCapo = intParam (M_Capo).getValue();
            intParam (M_Capo).setParamValue (value);
            if (isLive())
                queueMessage (ZnCtrlMsg::fastReleaseAll, -1, 0, 0, false);
            updatePlayingPosition (playingPosition.load() + (intParam (M_Capo).getValue() - oldCapo));
            return;
        }
        case M_Capo_Logic_Switch:
        {
            intParam (id).setParamValue (value);
            const int logic = intParam (id).getValue();
            capoLogic_ = logic;
            // The limit of 18 in updatePlayingPosition would let 14 to 18 stand here, so position
            // 16 is first brought down to 13; a higher capo still wins.
            if (logic == 1 && playingPosition.load() >= 14)
                playingPosition.store (13);
            updatePlayingPosition (playingPosition.load());
            raiseGuiFlag (18);
            return;
        }
        case M_Pitch_Bend:
        {
            const float current = floatParam (id).getValue();
            if (isLive() && crossesThreshold (current, value, true))
                queueMessage (ZnCtrlMsg::noteOn, wheelThresholdArticulation, 0, wheelThresholdVelocity, true);
            if (value == current)
                return;
            floatParam (id).setParamValue (value);
            // A range of 2 and a bend of 0.5 give 1 semitone, using the range held at this moment.
            const float semitones = (float) intParam (Bend_Range).getValue() * value;
            if (instrument_ != nullptr)
                instrument_->pitchBendRatio.store (ZnUtility::ratioFromSemitones (semitones));
            return;
        }
        case M_Vibrato:
        {
            const float current = floatParam (id).getValue();
            if (isLive() && crossesThreshold (current, value, false))
                queueMessage (ZnCtrlMsg::noteOn, wheelThresholdArticulation, 0, wheelThresholdVelocity, true);
            if (value == current)
                return;
            floatParam (id).setParamValue (value);
            // Raised after the store and only for a changed value, so a reader that sees the flag
            // finds the new value.
            if (modControl_ != nullptr)
                modControl_->vibratoChanged.exchange (true);
            return;
        }
        case Num_Host_Params:
            return;
        default:
            // Store only: 0..3, 7..17, 326..330; read where they are used.
            param->setValueAsFloat (value);
            return;
    }
}
