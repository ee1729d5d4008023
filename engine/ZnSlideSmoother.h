#pragma once

#include "engine/ZnClock.h"

#include <cstdint>

class ZnInstrument;

/** Plays a chromatic slide one note per hit: frets on one string (string
    mode, through processCtrlMsg) or MIDI keys (note mode, slideString -1,
    through processMidi). Each hit but the first releases the previous note;
    the slide ends at the hit that plays slideTarget, whose note keeps
    sounding. Audio thread; never allocates. */
class ZnSlideSmoother : public ZnClock
{
public:
    bool onHit() override;

    int32_t slidePosition = -1;
    int32_t slideTarget = -1;
    int32_t slideVelocity = 1;
    int32_t stepLength = 1;     // milliseconds to the next note when armed with interval 112
    int32_t slideString = -1;   // -1: note mode
    bool upward = false;
    int32_t finalVelocity = -1;
    ZnInstrument* instrument = nullptr;
};
