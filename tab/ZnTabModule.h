#pragma once

#include "engine/ZnClock.h"
#include "tab/ZnTabBeat.h"
#include "tab/ZnTabNote.h"

#include <juce_core/juce_core.h>

class ZnTabPlayer;

/** A delayed part of one tab beat (a note that ends early, a grace note's
    main note, a slide, a trill, tremolo picking, a bend): a small clock that
    the tab player ticks from its own tick, in host quarter notes without the
    tab's tempo ratio.

    Modules live in the player's fixed pools and are re-armed for each use,
    so nothing is allocated on the audio thread: the note copy keeps a
    reserved block for bend points (maxBendPoints). Audio thread only, inside
    the instrument's clock walk. */
class ZnTabModule : public ZnClock
{
public:
    static constexpr int maxBendPoints = 64;

    ZnTabModule() { note.effect.bendPoints.reserve ((size_t) maxBendPoints); }
    ~ZnTabModule() override = default;

    /** Copies source into the module's note without allocating; false (and
        the module unusable) when source has more than maxBendPoints points. */
    bool setNote (const ZnTabNote& source) noexcept
    {
        if (source.effect.bendPoints.size() > (size_t) maxBendPoints)
            return false;
        note = source;   // the vector reuses its reserved block
        return true;
    }

    /** Arms the clock: the first hit comes step host quarter notes after
        position `from`; the repeating kinds fire every step after it. */
    void arm (double step, const double* increment, double from)
    {
        stepOffset = 0.0;
        ZnClock::turnOn (step, 1.0, increment, from, false, true, true);
    }

    ZnTabNote note;                     // the note acted on (a copy)
    const ZnTabBeat* beat = nullptr;    // the beat that made the module
    ZnTabPlayer* player = nullptr;
    bool inUse = false;                 // taken from the player's pool

    JUCE_DECLARE_NON_COPYABLE (ZnTabModule)
};
