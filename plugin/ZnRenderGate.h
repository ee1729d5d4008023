#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

/** The hand-over between the audio thread and the threads that rebuild what
    it renders: database swaps, voice rebuilds, state restores.

    Audio thread: a block starts with tryEnter(), which never waits. When the
    gate is closed it returns false and the block must touch no engine state
    (its output is silence); such blocks are counted. An entered block ends
    with leave(). Entry does both.

    Offline rendering thread: a block starts with enterWaiting() instead,
    which waits for a closed gate to open, outside the gate (nothing it
    holds makes a closer wait, so closures taken meanwhile, nested ones
    included, go ahead), for at most offlineWaitLimit per closure: a block
    that finds the gate closed by a closure that already cost a block that
    long renders silence at once, as in real time, until the gate opens or
    another closure comes. Blocks that waited are counted apart.

    Other threads: close() returns once no block is inside the gate, and no
    block enters until the matching open(). It waits at most for the block in
    progress (1 ms polls); with no audio running it returns at once. Closures
    nest (a count), and may be opened on another thread than the one that
    closed them: a database switch closes on the message thread and the
    loading thread opens at the end of the load. A close() from inside a block
    on the audio thread itself counts but does not wait (the work then runs
    on the rendering thread, between two parts of its own block).

    All members are lock-free and allocation-free except close() and
    enterWaiting(), which may sleep. */
class ZnRenderGate
{
public:
    /** The longest an offline render waits for one closure. Swaps, voice
        rebuilds and restores hold the gate for milliseconds, and loading the
        databases from a local disk takes well under this; it is the bound
        for a closure that is never given back, or for a database switch
        made during an export from a disk slower than that: past it, that
        closure's blocks render silence (counted) until it ends. A load
        running when the render starts is waited for before it, without a
        limit (the processor's preparation for an offline render). */
    static constexpr std::chrono::milliseconds offlineWaitLimit { 10000 };
    /** How often a waiting offline block looks at the gate again. */
    static constexpr std::chrono::microseconds offlinePollInterval { 250 };

    /** Audio thread. True when the block may render; false: silence. */
    bool tryEnter() noexcept
    {
        if (tryEnterUncounted())
            return true;
        silenced.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    /** Offline rendering thread (never in real time). As tryEnter, but a
        closed gate is waited for (see the class comment): true once the
        block is inside; false when the closure it found had already cost a
        wait of limit, or costs this one that long (silence). */
    bool enterWaiting (std::chrono::milliseconds limit = offlineWaitLimit) noexcept;

    /** Audio thread, after a tryEnter() that returned true. */
    void leave() noexcept { inside.store (std::thread::id(), std::memory_order_release); }

    /** Closes, then waits until the block in progress (if any) has left.
        Never call it while holding something the audio thread waits for. */
    void close();

    /** Gives back one closure; the gate opens when none is left. Any thread. */
    void open() noexcept { closures.fetch_sub (1, std::memory_order_seq_cst); }

    bool isClosed() const noexcept { return closures.load() > 0; }

    /** Blocks that found the gate closed and rendered silence, since
        construction. */
    int64_t silencedBlocks() const noexcept { return silenced.load (std::memory_order_relaxed); }
    /** Offline blocks that found the gate closed and waited for it (one
        whose wait ran out is counted as silenced too). */
    int64_t waitedBlocks() const noexcept { return waited.load (std::memory_order_relaxed); }

    /** One audio block's passage: tryEnter() (or, offline, enterWaiting())
        on construction, leave() when it ends if it entered. */
    class Entry
    {
    public:
        Entry (ZnRenderGate& g, bool offline = false) noexcept
            : gate (g), waits (offline), entered (offline ? g.enterWaiting() : g.tryEnter())
        {
        }
        ~Entry() { stepOut(); }
        bool isOpen() const noexcept { return entered; }

        /** Leaves the gate for a moment (an offline block that waits for
            something else outside it); stepIn enters again as the
            construction did. isOpen() says whether it did. */
        void stepOut() noexcept
        {
            if (entered)
                gate.leave();
            entered = false;
        }
        bool stepIn() noexcept
        {
            if (! entered)
                entered = waits ? gate.enterWaiting() : gate.tryEnter();
            return entered;
        }

        Entry (const Entry&) = delete;
        Entry& operator= (const Entry&) = delete;

    private:
        ZnRenderGate& gate;
        const bool waits;
        bool entered;
    };

    /** The gate closed for the object's life (one thread closes and opens). */
    class Closure
    {
    public:
        explicit Closure (ZnRenderGate& g) : gate (g) { gate.close(); }
        ~Closure() { gate.open(); }
        Closure (const Closure&) = delete;
        Closure& operator= (const Closure&) = delete;

    private:
        ZnRenderGate& gate;
    };

private:
    /** Enters when the gate is open; counts nothing. */
    bool tryEnterUncounted() noexcept
    {
        inside.store (std::this_thread::get_id(), std::memory_order_seq_cst);
        if (closures.load (std::memory_order_seq_cst) == 0)
            return true;
        inside.store (std::thread::id(), std::memory_order_release);
        return false;
    }

    std::atomic<int> closures { 0 };
    /** Every close() so far: the latest closure's number. */
    std::atomic<uint64_t> closings { 0 };
    /** The number of the latest closure an offline block waited the whole
        limit for (0: none). Rendering thread. */
    std::atomic<uint64_t> outwaited { 0 };
    /** The thread inside a block, or no thread. */
    std::atomic<std::thread::id> inside {};
    std::atomic<int64_t> silenced { 0 };
    std::atomic<int64_t> waited { 0 };

    static_assert (std::atomic<std::thread::id>::is_always_lock_free);
};
