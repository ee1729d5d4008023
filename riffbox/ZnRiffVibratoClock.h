#pragma once

#include "engine/ZnClock.h"
#include "riffbox/ZnRiffEngineLink.h"

/** Ends a riff note's vibrato: fires once, interval x multiplier position
    units after it was armed, and on leaving the clock list (fired, removed
    or reset) sets "M-Vibrato" back to 0. Held in place by the riff player
    for its whole life and re-armed per note. Audio thread. */
class ZnRiffVibratoClock : public ZnClock
{
public:
    static constexpr int vibratoParamId = 20;   // "M-Vibrato"

    explicit ZnRiffVibratoClock (ZnRiffEngineLink& target) : link (target) {}

    // Measured from the moment the clock was armed, so a riff started at
    // a late host position does not end its vibrato at once.
    bool reachesHit (double position) const noexcept override { return position - start >= interval * multiplier; }

    bool onHit() override { return true; }

    void turnOff() override
    {
        ZnClock::turnOff();
        link.setParameterFromAudio (vibratoParamId, 0.0f);
    }

private:
    ZnRiffEngineLink& link;
};
