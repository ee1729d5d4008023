/*
 * Each hit switches to the other fret and sends it as a note-on.
 */
#include "tab/ZnTabTrillModule.h"

#include "tab/ZnTabPlayer.h"

bool ZnTabTrillModule::onHit()
{
    const int n = note.string;
    if (player == nullptr || n < 1 || n > ZnTabPlayer::numStrings)
        return true;
    state = ! state;
    const int velocity = player->humanizeVel (note.velocity);
    const int fret = player->neckFret (state ? note.effect.trillFret : note.fret);
    // Equal flags mean the pitch rises to this fret, so string 2 gives 18, else 30.
    const int articulation = state == up ? 16 + n : 28 + n;
    if (fret >= 0)
        player->sendCtrl (ZnCtrlMsg::noteOn, 4 - n, fret, velocity, articulation);
    stepCount += 1.0;
    return false;
}
