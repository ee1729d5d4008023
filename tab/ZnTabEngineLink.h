#pragma once

#include "engine/ZnClockGate.h"
#include "riffbox/ZnRiffEngineLink.h"

/** What the tab player needs of its neighbours: everything the riff player
    needs (control module, instrument, processor, controller roads) and the
    instrument's clock gate, which says who may change the clock list and
    the player's position now: the audio thread in its block, or another
    thread while no block runs; other threads hand their changes over.
    The control module implements it once for both players; tests implement
    it with a recorder. */
class ZnTabEngineLink : public ZnRiffEngineLink
{
public:
    /** The instrument's clock gate. */
    virtual ZnClockGate& clockGate() = 0;
};
