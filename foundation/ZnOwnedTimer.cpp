#include "foundation/ZnOwnedTimer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>
#include <thread>

/** The framework's timer. It calls the callback under callbackLock, which a
    stop on another thread takes to wait for a running call; a stop from
    inside the call (same thread) takes it again (recursive). */
class ZnOwnedTimer::Core : public juce::Timer
{
public:
    explicit Core (std::function<void()> cb) : callback (std::move (cb)) {}

    void timerCallback() override
    {
        const std::lock_guard<std::recursive_mutex> lock (callbackLock);
        if (enabled)
            callback();
    }

    std::recursive_mutex callbackLock;
    bool enabled = false;   // under callbackLock
    std::function<void()> callback;
};

ZnOwnedTimer::ZnOwnedTimer (std::function<void()> callback) : core (std::make_shared<Core> (std::move (callback))) {}

ZnOwnedTimer::~ZnOwnedTimer()
{
    stop();
    // The framework may be about to call the core (it lets go of its own
    // lock before each call): the core is freed on the message thread, after
    // the message in progress. Without a message manager no timer runs.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([c = std::move (core)] {});
}

void ZnOwnedTimer::start (int intervalMs)
{
    {
        const std::lock_guard<std::recursive_mutex> lock (core->callbackLock);
        core->enabled = true;
    }
    core->startTimer (intervalMs);
}

void ZnOwnedTimer::stop()
{
    core->stopTimer();
    // Waits for a call in progress on the message thread; after it, none
    // calls the callback.
    const std::lock_guard<std::recursive_mutex> lock (core->callbackLock);
    core->enabled = false;
}

bool ZnOwnedTimer::isRunning() const noexcept
{
    return core->isTimerRunning();
}
