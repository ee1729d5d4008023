#pragma once

#include "engine/ZnClock.h"
#include "riffbox/ZnRiffEngineLink.h"

#include <atomic>

/** A one-shot clock that delivers one stored engine message or MIDI event
    when it fires, then leaves the clock list. The riff player keeps a fixed
    pool of them so that nothing is allocated on the audio thread; a slot is
    free again once the instrument has turned the clock off. Audio thread. */
class ZnRiffDelayClock : public ZnClock
{
public:
    ZnRiffDelayClock() = default;

    /** Stores a message (or an event) to deliver through link and marks the
        slot busy; arm with turnOn afterwards. */
    void prepareMessage (ZnRiffEngineLink& target, const ZnCtrlMsg& toSend) noexcept
    {
        link = &target;
        sendsMessage = true;
        message = toSend;
        busy.store (true, std::memory_order_relaxed);
    }

    void prepareEvent (ZnRiffEngineLink& target, const ZnMidiEvent& toSend) noexcept
    {
        link = &target;
        sendsMessage = false;
        event = toSend;
        busy.store (true, std::memory_order_relaxed);
    }

    bool isBusy() const noexcept { return busy.load (std::memory_order_relaxed); }

    bool onHit() override
    {
        if (link != nullptr)
        {
            if (sendsMessage)
                link->deliverCtrlMsg (message);
            else
                link->deliverMidi (event);
        }
        return true;
    }

    void turnOff() override
    {
        ZnClock::turnOff();
        busy.store (false, std::memory_order_relaxed);
    }

private:
    ZnRiffEngineLink* link = nullptr;
    bool sendsMessage = true;
    ZnCtrlMsg message;
    ZnMidiEvent event;
    std::atomic<bool> busy { false };
};
