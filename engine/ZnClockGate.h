#pragma once

#include "engine/ZnClockCommand.h"
#include "foundation/ZnBoundedQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <cstddef>
#include <mutex>
#include <thread>

/** Who may change the instrument's clock list and the players' positions
    right now: the thread that holds this gate.

    The audio thread takes it at the start of every block (tryEnter, never
    waiting) and keeps it to the end of the block; first it runs every
    command that other threads queued meanwhile, so they take effect before
    any event of the block. Another thread hands a change over with run():
    it acts at once when the caller holds the gate or may take it, and is
    queued for the next block otherwise. A thread may take the gate when
    nobody holds it and either it is the thread that renders the blocks
    (between two of its own blocks) or no block has begun for idleAfterMs
    (before the first prepare, while the host has stopped calling): while
    blocks keep coming, other threads only queue, so a block never finds
    the gate taken by them in the middle of a run of blocks. A thread that
    finds the gate taken never waits for it.

    Threads: run from any thread. Queue pushes of threads that do not hold
    the gate are serialised among themselves by a mutex that the holder
    never takes; the queue is emptied only by the holder. */
class ZnClockGate
{
public:
    static constexpr size_t queueCapacity = 128;
    /** How long after the last block began the audio counts as stopped. */
    static constexpr int idleAfterMs = 500;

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

    /** The rendering thread, at the start of each block (whether or not it
        gets the gate): remembers who renders and when. Never waits. */
    void noteBlock() noexcept
    {
        lastBlockThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
        lastBlockMs.store (nowMs(), std::memory_order_release);
    }

    /** The blocks have stopped for good (the host released the processor,
        or its rendering thread ended): other threads may take the gate at
        once from here on. Any thread. */
    void noteStopped() noexcept
    {
        lastBlockThread.store (std::thread::id(), std::memory_order_relaxed);
        lastBlockMs.store (std::numeric_limits<int64_t>::min() / 2, std::memory_order_release);
    }

    /** tryEnter for a thread that is not at the start of a block: only the
        rendering thread itself, or any thread once the blocks have stopped
        coming (see the class comment). */
    bool tryEnterBetweenBlocks() noexcept
    {
        const bool renderer = lastBlockThread.load (std::memory_order_relaxed) == std::this_thread::get_id();
        if (! renderer && nowMs() - lastBlockMs.load (std::memory_order_acquire) < idleAfterMs)
            return false;
        return tryEnter();
    }

    /** The holder gives the gate up. */
    void leave() noexcept { holder.store (std::thread::id(), std::memory_order_release); }

    /** Holds the gate for a scope when the calling thread already holds it
        or may take it now (queued commands then run first); held() says
        which. Never waits. nothingRenders: the caller knows no block can
        come any more (teardown), so the idle rule does not apply. */
    class Scope
    {
    public:
        explicit Scope (ZnClockGate& g, bool nothingRenders = false) noexcept : gate (g)
        {
            if (gate.isHeld())
                isHolder = true;
            else if (nothingRenders ? gate.tryEnter() : gate.tryEnterBetweenBlocks())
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

    static int64_t nowMs() noexcept
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::atomic<std::thread::id> holder {};
    std::atomic<std::thread::id> lastBlockThread {};
    std::atomic<int64_t> lastBlockMs { std::numeric_limits<int64_t>::min() / 2 };
    std::mutex producers;
    ZnBoundedQueue<ZnClockCommand, queueCapacity> queue;
    std::atomic<int> dropped { 0 };
};
