#include "plugin/ZnRenderGate.h"

#include <chrono>

void ZnRenderGate::close()
{
    closings.fetch_add (1, std::memory_order_seq_cst);
    closures.fetch_add (1, std::memory_order_seq_cst);
    // Either the block saw the closure and stays out, or it is inside and
    // leaves within one block: this wait is bounded by a block's length.
    const auto self = std::this_thread::get_id();
    for (;;)
    {
        const auto holder = inside.load (std::memory_order_seq_cst);
        if (holder == std::thread::id() || holder == self)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool ZnRenderGate::enterWaiting (std::chrono::milliseconds limit) noexcept
{
    if (tryEnterUncounted())
        return true;
    using Clock = std::chrono::steady_clock;
    auto latest = closings.load (std::memory_order_seq_cst);
    if (latest == outwaited.load (std::memory_order_relaxed))
    {
        // This closure has had its wait: the blocks it still holds are silence.
        silenced.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    waited.fetch_add (1, std::memory_order_relaxed);
    auto deadline = Clock::now() + limit;
    for (;;)
    {
        // Outside the gate: a closer (or a nested closure) never waits for
        // this block.
        std::this_thread::sleep_for (offlinePollInterval);
        if (tryEnterUncounted())
            return true;
        // Each closure taken meanwhile has a wait of its own.
        if (const auto now = closings.load (std::memory_order_seq_cst); now != latest)
        {
            latest = now;
            deadline = Clock::now() + limit;
        }
        else if (Clock::now() >= deadline)
        {
            outwaited.store (latest, std::memory_order_relaxed);
            silenced.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
    }
}
