#include "parameters/LocalParameters.h"

#include "engine/ZnInstrument.h"
#include "riffbox/XRDRiffbox.h"
#include "foundation/ZnCtrlMsg.h"
#include "riffbox/ZnRiffFile.h"
#include "riffbox/ZnRiffReplacement.h"

// The riff parameters (ids 21..39, 336) and the hand-over of the tab
// parameters (40..45, 337..339) to the tab player's share of the dispatch.
// Starting and stopping riff play and the re-timing go through the
// instrument's clock gate (at once for its holder or while nothing renders,
// else at the start of the next block); the other cases write the riff
// player's atomics.

namespace
{
bool on (float v) noexcept { return v > 0.5f; }
} // namespace

void XRDParameterList::dispatchRiff (int id, float value)
{
    if (id == R_Theme)
        return;   // keeps the value it was built with

    if (id == R_Play_Toggle)
    {
        setRiffPlay (on (value));
        return;
    }

    if (id == R_Sync_Toggle)
    {
        // Re-times and rewinds the riff player on every set, then stores.
        if (riffPlayer_ != nullptr)
        {
            if (instrument_ != nullptr)
                instrument_->clockGate.run (riffPlayer_->retimeCommand (on (value), hostBpm_.load()));
            else
                riffPlayer_->retime (on (value), hostBpm_.load());
        }
        boolParam (id).setParamValue (value);
        return;
    }

    getParam (id)->setValueAsFloat (value);

    if ((id >= T_Sync_Toggle && id <= T_Duration) || id >= T_Play_Toggle)
    {
        doSetTabParameter (id, value);
        return;
    }

    if (riffPlayer_ == nullptr)
        return;
    auto& riff = *riffPlayer_;
    const int n = (int) value;
    switch (id)
    {
        case R_Metronome:     riff.metronomeOn = on (value); break;
        case R_Swing:         riff.swing = n; break;
        case R_Vel_Hum:       riff.velocityHumanisation = n; break;
        case R_Vel_Prop:      riff.velocityProportion = 10 * n + 10; break;
        case R_Insert_Vel:    riff.insertVelocity = n; break;
        case R_Metronome_Snd: riff.metronomeSound = juce::jlimit (0, XRDRiffbox::numMetronomeSounds - 1, n); break;
        case R_Metronome_Vel: riff.metronomeVelocity = n; break;
        case R_Dice_Numbers:  riff.diceNumber = n + 1; break;
        case R_Dice_Key:      riff.setDiceScaleKey (n); break;
        case R_Dice_Style:    riff.diceStyle = n; break;
        case R_Dice_Vel_Var:  riff.diceVelocityVariation = 5 * n; break;
        case R_Dice_Record:   riff.diceRecord = on (value); break;
        default:              break;   // 21, 27, 29, 30, 32: stored only
    }
}

void XRDParameterList::setRiffPlay (bool wantOn)
{
    auto* riff = riffPlayer_;
    bool nowOn = riff != nullptr && riff->isPlaying();
    if (riff != nullptr && instrument_ != nullptr && isLive())
    {
        const bool wasOn = riff->isPlaying();
        if (wasOn)
            instrument_->removeClock (riff);

        if (wantOn)
        {
            // Only a start from off saves the player's settings: a restart
            // keeps the ones saved by the first start (the riff set them to 0).
            if (! wasOn)
            {
                rememberedPlayMode_ = (float) intParam (Play_Mode).getValue();
                rememberedAutoLegato_ = (float) intParam (Auto_Legato).getValue();
                riffSnapshotTaken_ = true;
            }
            setParameter (T_Play_Toggle, 0.0f);
            markForRefresh (T_Play_Toggle, nullptr);

            const double factor = riff->stepLengthFactor (boolParam (R_Sync_Toggle).getValue(), hostBpm_.load());
            instrument_->clockGate.run (riff->startCommand (factor, &qnIncrement_, hostPosition_.load()));
            instrument_->addClock (riff);
        }
        else if (riffSnapshotTaken_.exchange (false))
        {
            // Puts back what riff play changed, only when a start saved it.
            for (auto [pid, v] : { std::pair { Play_Mode, rememberedPlayMode_.load() }, std::pair { Auto_Legato, rememberedAutoLegato_.load() } })
            {
                setParameter (pid, v);
                markForRefresh (pid, nullptr);
            }
        }
        // Handed over to the next block, play is not on yet: show what it will be.
        nowOn = wantOn;
    }
    boolParam (R_Play_Toggle).setParamValue (nowOn ? 1.0f : 0.0f);
    raiseGuiFlag (9);
}

bool XRDParameterList::saveRiff (ZnRiff& riff)
{
    // Marks the riff saved: never while a state save copies it. The riff's
    // owner alone (the riff page saves holding it).
    const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
    return ZnRiffFile::saveRiff (riff);
}

bool XRDParameterList::loadRiff (const ZnRiff& given)
{
    // One unit against a save or restore on another thread.
    const std::lock_guard<std::recursive_mutex> unit (documentLock());
    ZnRiff read;
    if (! ZnRiffFile::loadRiff (read, given))
        return false;

    {
        const std::lock_guard<std::recursive_mutex> riff (ZnRiffReplacement::lock());
        editedRiff_ = std::move (read);
        if (riffPlayer_ != nullptr)
        {
            riffPlayer_->setEditedRiff (&editedRiff_);
            riffPlayer_->riffInital (true);
        }
        // Re-times the player from the riff just read, as "R-Sync Toggle" does.
        setParameter (R_Sync_Toggle, getParameter (R_Sync_Toggle));
    }
    if (riffPlayer_ != nullptr && riffPlayer_->isPlaying())
        queueMessage (ZnCtrlMsg::riffPlayOn, -1, 0, 0, false);
    raiseGuiFlag (7);
    return true;
}
