#pragma once

#include "engine/ZnCtrlMsgDelay.h"

/** Preallocated one-shot delayed-message clocks for the audio thread. A clock
    is free again once it has fired and left the instrument's list (its isOn
    is false). Pool clocks are armed without autoDelete: the pool owns them. */
class ZnCtrlMsgDelayPool
{
public:
    static constexpr int capacity = 64;

    explicit ZnCtrlMsgDelayPool (ZnInstrument* instrument)
    {
        for (auto& clock : clocks)
            clock.instrument = instrument;
    }

    /** A free clock with a fresh message and no action code, or nullptr when
        every clock is running (the caller then delivers at once). */
    ZnCtrlMsgDelay* acquire() noexcept
    {
        for (auto& clock : clocks)
        {
            if (! clock.isOn)
            {
                clock.sendsMessage = true;
                clock.actionCode = -1;
                clock.message = ZnCtrlMsg {};
                clock.stepOffset = 0.0;
                return &clock;
            }
        }
        ++exhausted;
        return nullptr;
    }

    int exhausted = 0;

    /** Calls f on every clock of the pool, running or not. */
    template <typename F>
    void forEachClock (F&& f)
    {
        for (auto& clock : clocks)
            f (clock);
    }

private:
    ZnCtrlMsgDelay clocks[capacity];
};
