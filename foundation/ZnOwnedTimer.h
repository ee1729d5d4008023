#pragma once

#include <functional>
#include <memory>

/** A message-thread timer whose owner may be destroyed on any thread.

    juce::Timer::stopTimer does not wait for a callback that is running on
    the message thread, so an object that derives from juce::Timer and is
    destroyed on a host's thread can be freed under its own callback. Here
    the callback is called through a small core that outlives the owner: stop
    returns only once no callback of this timer runs, and no callback starts
    after it; the core itself is freed later on the message thread.

    Threads: start, stop and the destructor from any thread. A stop from
    inside the callback (the owner destroyed by its own callback) returns at
    once. A stop on another thread waits for a running callback, so the
    callback must never wait for a thread that may be stopping the timer. */
class ZnOwnedTimer
{
public:
    explicit ZnOwnedTimer (std::function<void()> callback);
    /** Stops the timer (see stop). */
    ~ZnOwnedTimer();

    ZnOwnedTimer (const ZnOwnedTimer&) = delete;
    ZnOwnedTimer& operator= (const ZnOwnedTimer&) = delete;

    /** Calls the callback on the message thread every intervalMs (restarts
        a running timer). Does nothing once stopped for good. */
    void start (int intervalMs);

    /** No callback starts from now on, and none runs once it returns (except
        the one that called it). Any thread. The timer can be started again. */
    void stop();

    bool isRunning() const noexcept;

private:
    class Core;
    std::shared_ptr<Core> core;
};
