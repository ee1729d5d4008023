#pragma once

#include "engine/ZnClock.h"
#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"

class ZnInstrument;

/** Delivers one stored message (or MIDI event) once, when its interval has
    passed. onHit runs on the audio thread inside the clock walk. */
class ZnCtrlMsgDelay : public ZnClock
{
public:
    explicit ZnCtrlMsgDelay (ZnInstrument* owner = nullptr) : instrument (owner) {}

    /** Calls delayedAction when actionCode >= 0; else delivers `message`
        (shaped by processCtrlMsg unless preProcessed) or, without
        sendsMessage, hands `event` with a fresh message to processMidi and
        delivers that. Always finishes. */
    bool onHit() override;

    bool sendsMessage = true;
    int32_t actionCode = -1;
    ZnCtrlMsg message;
    ZnMidiEvent event;
    ZnInstrument* instrument = nullptr;
};
