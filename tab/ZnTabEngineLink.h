#pragma once

#include "foundation/ZnRecursiveMutex.h"
#include "riffbox/ZnRiffEngineLink.h"

/** What the tab player needs of its neighbours: everything the riff player
    needs (control module, instrument, processor, controller roads) and the
    instrument's clock-list lock, which serialises the message thread's song
    swap, track choice and re-timing with the audio thread's clock walk.
    The control module implements it once for both players; tests implement
    it with a recorder. */
class ZnTabEngineLink : public ZnRiffEngineLink
{
public:
    /** The instrument's recursive clock-list lock. The audio thread holds it
        for the clock walk; other threads hold it only for a pointer swap or
        a few field writes. */
    virtual ZnRecursiveMutex& clockLock() = 0;
};
