#pragma once

#include "tab/ZnTabModule.h"

/** A trill: alternates the trill fret (reached by a hammer-on when it lies
    above the note's fret, else by a pull-off) and the note's own fret every
    step until the beat ends (the player's beatOff removes it). */
class ZnTabTrillModule : public ZnTabModule
{
public:
    /** Sends the next note of the trill; always false. */
    bool onHit() override;

    bool state = false;   // true: the trill fret sounds
    bool up = false;      // the trill fret lies above the note's fret
};
