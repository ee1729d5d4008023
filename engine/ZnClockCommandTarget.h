#pragma once

#include "engine/ZnClockCommand.h"

/** Something whose state belongs to the holder of the clock gate: the
    instrument's clock list and the players. applyClockCommand runs on the
    thread that holds the gate (the audio thread in its block, or another
    thread while no block runs); it must not allocate or wait when the
    holder is the audio thread. */
class ZnClockCommandTarget
{
public:
    virtual ~ZnClockCommandTarget() = default;
    virtual void applyClockCommand (const ZnClockCommand& command) = 0;
};
