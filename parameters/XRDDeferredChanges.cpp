#include "parameters/XRDDeferredChanges.h"

#include <juce_events/juce_events.h>

namespace
{
/** A number of the calling thread's own, never given to another thread of
    the process (a thread's system id can be reused once it ends). */
std::uint64_t callingThreadNumber() noexcept
{
    static std::atomic<std::uint64_t> lastNumber { 0 };
    thread_local const std::uint64_t number = lastNumber.fetch_add (1, std::memory_order_relaxed) + 1;
    return number;
}
} // namespace

void XRDAudioThreads::enter() noexcept
{
    const auto self = callingThreadNumber();
    if (isAudioThread())
        return;
    for (auto& slot : threads_)
    {
        std::uint64_t empty = 0;
        if (slot.compare_exchange_strong (empty, self, std::memory_order_acq_rel))
            return;
    }
    threads_[nextVictim_.fetch_add (1, std::memory_order_relaxed) % (unsigned) capacity].store (self, std::memory_order_release);
}

bool XRDAudioThreads::isAudioThread() const noexcept
{
    const auto self = callingThreadNumber();
    for (const auto& slot : threads_)
        if (slot.load (std::memory_order_acquire) == self)
            return true;
    return false;
}

bool XRDAudioThreads::mayWorkAtOnce() const noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return true;
    // The framework's isThisTheMessageThread takes a lock. The id changes
    // only when the message thread moves (in a plug-in, once a host's run
    // loop takes over from the framework's own thread) and is read here
    // without one: a thread it names is the message thread before and after.
    return messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId() && ! isAudioThread();
}

void XRDAudioThreads::forget() noexcept
{
    for (auto& slot : threads_)
        slot.store (0, std::memory_order_release);
}

void XRDAudioThreads::leave() noexcept
{
    const auto self = callingThreadNumber();
    for (auto& slot : threads_)
    {
        auto expected = self;
        slot.compare_exchange_strong (expected, 0, std::memory_order_acq_rel);
    }
}

XRDDeferredChanges::XRDDeferredChanges (std::function<void (int, float)> apply,
                                        std::function<bool (int)> messageThreadOnly)
    : apply_ (std::move (apply))
{
    // Any thread may build it: in a VST3 host on Linux the processor is built
    // on the host's thread while the framework's own message thread runs the
    // timers, and the drain must run there all the same.
    if (messageThreadOnly)
        for (int id = 0; id < numSlots; ++id)
            messageThreadOnly_[(size_t) id] = messageThreadOnly (id);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        timer_.start (drainIntervalMs);
}

XRDDeferredChanges::~XRDDeferredChanges()
{
    timer_.stop();
}

void XRDDeferredChanges::post (int id, float value) noexcept
{
    if (static_cast<unsigned> (id) >= static_cast<unsigned> (numSlots))
        return;
    values_[(size_t) id].store (value, std::memory_order_relaxed);
    pending_[(size_t) id].store (true, std::memory_order_release);
    (messageThreadOnly_[(size_t) id] ? anyMessageThreadWork_ : anyBlockWork_).store (true, std::memory_order_release);
}

void XRDDeferredChanges::runNow (int id, float value)
{
    if (static_cast<unsigned> (id) >= static_cast<unsigned> (numSlots))
        return;
    if (gatherer_.load (std::memory_order_acquire) == callingThreadNumber())
    {
        post (id, value);
        return;
    }
    const auto run = [&]
    {
        pending_[(size_t) id].store (false, std::memory_order_release);
        if (apply_)
            apply_ (id, value);
    };
    // The message thread's own work may wait for a block in progress, which
    // may wait for this lock offline: it never runs under it.
    if (messageThreadOnly_[(size_t) id])
        run();
    else
        runExclusive (run);
}

int XRDDeferredChanges::drain()
{
    return drainWhere (true, true);
}

bool XRDDeferredChanges::beginGathering() noexcept
{
    const auto self = callingThreadNumber();
    if (gatherer_.load (std::memory_order_acquire) == self)
    {
        ++gatherDepth_;
        return false;
    }
    std::uint64_t none = 0;
    if (! gatherer_.compare_exchange_strong (none, self, std::memory_order_acq_rel))
        return false;
    gatherDepth_ = 1;
    return true;
}

int XRDDeferredChanges::endGathering()
{
    if (gatherer_.load (std::memory_order_acquire) != callingThreadNumber() || --gatherDepth_ > 0)
        return 0;
    // Drained while still gathering: no other drain interleaves with this
    // one, so the work lands on what the restore left in place before it
    // ends. Work posted meanwhile by an audio thread waits for the timer.
    const int ran = drain();
    gatherer_.store (0, std::memory_order_release);
    return ran;
}

bool XRDDeferredChanges::othersGather() const noexcept
{
    const auto gatherer = gatherer_.load (std::memory_order_acquire);
    return gatherer != 0 && gatherer != callingThreadNumber();
}

int XRDDeferredChanges::drainWhere (bool messageThreadWork, bool blockWork)
{
    int ran = 0;
    if (othersGather())
        return 0;
    if (blockWork)
    {
        // An offline block waits here for a timer drain in progress, so
        // whatever was posted before the block has run once this returns.
        const std::lock_guard<std::recursive_mutex> lock (blockWorkLock_);
        if (anyBlockWork_.exchange (false, std::memory_order_acq_rel))
            ran += drainKind (false);
    }
    // The message thread's own work (it may wait for a block in progress)
    // never runs under the lock an offline block waits for.
    if (messageThreadWork && anyMessageThreadWork_.exchange (false, std::memory_order_acq_rel))
        ran += drainKind (true);
    return ran;
}

int XRDDeferredChanges::drainKind (bool messageThreadOnly)
{
    int ran = 0;
    for (int id = 0; id < numSlots; ++id)
    {
        if (messageThreadOnly_[(size_t) id] != messageThreadOnly
            || ! pending_[(size_t) id].exchange (false, std::memory_order_acq_rel))
            continue;
        if (apply_)
            apply_ (id, values_[(size_t) id].load (std::memory_order_relaxed));
        ++ran;
    }
    return ran;
}
