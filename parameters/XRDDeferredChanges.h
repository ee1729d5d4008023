#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>

/** Parameter work that must not run on a real-time thread (it allocates,
    rebuilds tables, filters or delay lines, or suspends audio): the dispatch
    stores the value at once and leaves the action here; the message thread
    carries it out within a timer tick, the latest value of each id once, in
    ascending id order.

    A thread counts as real-time once it has called markRealtimeThread (the
    processor does so at the start of every audio block); the mark stays with
    the thread.

    Threads: post from any thread, lock-free and allocation-free (one slot
    per id, last value wins); drain on the message thread only (the timer, or
    a test calling it). */
class XRDDeferredChanges : private juce::Timer
{
public:
    static constexpr int numSlots = 354;
    static constexpr int drainIntervalMs = 10;

    /** apply runs the deferred action of (id, value) on the draining thread.
        The timer starts when the object is built while a message manager
        exists (on any thread); its drains run on the message thread. */
    explicit XRDDeferredChanges (std::function<void (int id, float value)> apply);
    ~XRDDeferredChanges() override;

    /** Leaves the action of id with value for the message thread. Ids outside
        0..numSlots-1 are ignored. Any thread; real-time safe. */
    void post (int id, float value) noexcept;

    /** Carries out every waiting action. Message thread. Returns how many ran. */
    int drain();

    bool hasPending() const noexcept { return anyPending_.load(); }

    /** Marks (or, for tests, unmarks) the calling thread as real-time. */
    static void markRealtimeThread (bool isRealtime = true) noexcept;
    /** True on a thread that markRealtimeThread marked. */
    static bool isRealtimeThread() noexcept;

private:
    void timerCallback() override { drain(); }

    std::function<void (int, float)> apply_;
    std::array<std::atomic<float>, numSlots> values_ {};
    std::array<std::atomic<bool>, numSlots> pending_ {};
    std::atomic<bool> anyPending_ { false };
};
