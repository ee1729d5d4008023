#pragma once

#include "tab/ZnTabModule.h"

/** Tremolo picking: strikes the note again every step with velocities from
    VELOCITIES until the beat ends (the player's beatOff removes it). */
class ZnTabTremoloPickingModule : public ZnTabModule
{
public:
    static constexpr int VELOCITIES[16] = { 60, 50, 40, 50, 30, 20, 10, 20, 50, 40, 50, 60, 70, 80, 90, 80 };

    /** Plays the note once more through the player; always false. */
    bool onHit() override;
};
