/*
 * Each hit restrikes the note at the next accent.
 */
#include "tab/ZnTabTremoloPickingModule.h"

#include "tab/ZnTabPlayer.h"

bool ZnTabTremoloPickingModule::onHit()
{
    if (player == nullptr)
        return true;
    const int k = (int) stepCount;
    // Step 0 gives index 15, step 1 index 0.
    note.velocity = VELOCITIES[(size_t) (((k - 1) % 16 + 16) % 16)];
    player->simpleNoteOn (note);
    stepCount += 1.0;
    return false;
}
