#pragma once

#include <juce_events/juce_events.h>

/** Hands the plug-in's X events that wait in Xlib's queue to the framework.

    The framework reads the X server's events when the run loop (the host's,
    once it has attached one) reports the connection readable. But every
    request that waits for a reply (a paint's completion check, a pointer or
    window query) also reads whatever events have arrived meanwhile into
    Xlib's queue. The connection is then no longer readable, and those events
    (a click, a key) wait in the queue until the next event comes in: with a
    pointer that rests after a click, or a busy host, that can be seconds or
    never. While a pump lives it looks at the queue every few milliseconds on
    the message thread and lets the framework's own handler take what waits
    there, as the run loop would have. Without an X display it does nothing. */
class ZnXEventPump : private juce::Timer
{
public:
    static constexpr int intervalMs = 15;

    ZnXEventPump();
    ~ZnXEventPump() override;

    /** Has the framework handle the events already read into Xlib's queue;
        true when any waited. Message thread. */
    static bool dispatchQueuedEvents();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (ZnXEventPump)
};
