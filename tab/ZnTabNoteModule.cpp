/*
 * Turns one armed delay into at most one message, sent through the player's sendMidi or sendCtrl.
 * Every path returns true, even when nothing can be sent, so the player's tick takes the module
 * out after its first hit.
 */
#include "tab/ZnTabNoteModule.h"

#include "tab/ZnTabPlayer.h"

bool ZnTabNoteModule::onHit()
{
    const int n = note.string;
    if (player == nullptr || n < 1 || n > ZnTabPlayer::numStrings)
        return true;
    const int slideType = note.effect.slideType;
    if (noteOn && slideType == 2)
    {
        player->sendMidi (0x90, 27, player->humanizeVel (note.velocity));
        return true;
    }
    const int fret = player->neckFret (note.fret);
    if (fret < 0)
        return true;
    if (! noteOn)
    {
        player->sendCtrl (ZnCtrlMsg::noteOff, 4 - n, fret, 0);
        return true;
    }
    int articulation = -1;
    if (slideType == 3)
        articulation = 71 + n;
    else if (slideType == 5)
        articulation = 45 + n;
    if (note.effect.grace)
        articulation = note.effect.graceTransition == 1 ? 71 + n : 16 + n;
    // File strings count from 1 at the highest, engine strings from 0 at the lowest: n = 1 becomes
    // 3.
    player->sendCtrl (ZnCtrlMsg::noteOn, 4 - n, fret, player->humanizeVel (note.velocity), articulation);
    return true;
}
