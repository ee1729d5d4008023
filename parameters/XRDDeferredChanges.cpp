#include "parameters/XRDDeferredChanges.h"

namespace
{
thread_local bool realtimeThread = false;
}

XRDDeferredChanges::XRDDeferredChanges (std::function<void (int, float)> apply) : apply_ (std::move (apply))
{
    // Any thread may build it: in a VST3 host on Linux the processor is built
    // on the host's thread while the framework's own message thread runs the
    // timers, and the drain must run there all the same.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (drainIntervalMs);
}

XRDDeferredChanges::~XRDDeferredChanges()
{
    stopTimer();
}

void XRDDeferredChanges::post (int id, float value) noexcept
{
    if (static_cast<unsigned> (id) >= static_cast<unsigned> (numSlots))
        return;
    values_[(size_t) id].store (value, std::memory_order_relaxed);
    pending_[(size_t) id].store (true, std::memory_order_release);
    anyPending_.store (true, std::memory_order_release);
}

int XRDDeferredChanges::drain()
{
    if (! anyPending_.exchange (false, std::memory_order_acq_rel))
        return 0;
    int ran = 0;
    for (int id = 0; id < numSlots; ++id)
    {
        if (! pending_[(size_t) id].exchange (false, std::memory_order_acq_rel))
            continue;
        if (apply_)
            apply_ (id, values_[(size_t) id].load (std::memory_order_relaxed));
        ++ran;
    }
    return ran;
}

void XRDDeferredChanges::markRealtimeThread (bool isRealtime) noexcept
{
    realtimeThread = isRealtime;
}

bool XRDDeferredChanges::isRealtimeThread() noexcept
{
    return realtimeThread;
}
