#pragma once

#include "engine/ZnClockCommand.h"
#include "foundation/ZnBoundedQueue.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

/** Who may change the instrument's clock list and the players' positions
    right now: the thread that holds this gate.

    The audio thread takes it at the start of every block (tryEnter, never
    waiting) and keeps it to the end of the block; first it runs every
    command that other threads queued meanwhile, so they take effect before
    any event of the block. Another thread hands a change over with run():
    it acts at once when the caller holds the gate or can take it (no block
    runs: before the first prepare, while suspended, between blocks, after
    the last one), and is queued for the next block otherwise. A thread that
    finds the gate taken never waits for it.

    Threads: run from any thread. Queue pushes of threads that do not hold
    the gate are serialised among themselves by a mutex that the holder
    never takes; the queue is emptied only by the holder. */
class ZnClockGate
{
public:
    static constexpr size_t queueCapacity = 128;

    ZnClockGate() = default;

    /** True when the calling thread holds the gate. Any thread. */
    bool isHeld() const noexcept { return holder.load (std::memory_order_acquire) == std::this_thread::get_id(); }

    /** Takes the gate for the calling thread when nobody holds it; false
        (nothing changed) when somebody does, the caller included. */
    bool tryEnter() noexcept
    {
        std::thread::id none;
        return holder.compare_exchange_strong (none, std::this_thread::get_id(), std::memory_order_acq_rel);
    }

    /** The holder gives the gate up. */
    void leave() noexcept { holder.store (std::thread::id(), std::memory_order_release); }

    /** Holds the gate for a scope when the calling thread already holds it
        or can take it now (queued commands then run first); held() says
        which. Never waits. */
    class Scope
    {
    public:
        explicit Scope (ZnClockGate& g) noexcept : gate (g)
        {
            if (gate.isHeld())
                isHolder = true;
            else if (gate.tryEnter())
            {
                isHolder = entered = true;
                gate.runQueued();
            }
        }
        ~Scope()
        {
            if (entered)
                gate.leave();
        }
        bool held() const noexcept { return isHolder; }

    private:
        ZnClockGate& gate;
        bool isHolder = false;
        bool entered = false;
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** The holder runs the queued commands in the order they were queued. */
    void runQueued() noexcept;

    /** Runs the command now when the caller holds the gate or takes it
        (commands queued earlier run first), else queues it. False when the
        queue was full: the command is dropped and counted. */
    bool run (const ZnClockCommand& command);

    /** Commands waiting for the next holder (any thread, a snapshot). */
    size_t numQueued() const noexcept { return queue.size(); }
    /** Commands dropped on a full queue since construction (any thread). */
    int getDropped() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    static void apply (const ZnClockCommand& command);

    std::atomic<std::thread::id> holder {};
    std::mutex producers;
    ZnBoundedQueue<ZnClockCommand, queueCapacity> queue;
    std::atomic<int> dropped { 0 };
};
