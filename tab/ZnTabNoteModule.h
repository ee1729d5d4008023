#pragma once

#include "tab/ZnTabModule.h"

/** One delayed note-on or note-off of a beat: a shortened note's end, a
    grace note's main note, a slide in from above, the two steps of a slide
    out upwards, or key switch 27 of a slide out downwards. Fires once. */
class ZnTabNoteModule : public ZnTabModule
{
public:
    /** Sends the message; always true (finished). */
    bool onHit() override;

    bool noteOn = true;   // true: a note-on, false: a note-off
};
