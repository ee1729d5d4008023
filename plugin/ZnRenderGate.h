#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

/** The hand-over between the audio thread and the threads that rebuild what
    it renders: database swaps, voice rebuilds, state restores.

    Audio thread: a block starts with tryEnter(), which never waits. When the
    gate is closed it returns false and the block must touch no engine state
    (its output is silence); such blocks are counted. An entered block ends
    with leave(). Entry does both.

    Other threads: close() returns once no block is inside the gate, and no
    block enters until the matching open(). It waits at most for the block in
    progress (1 ms polls); with no audio running it returns at once. Closures
    nest (a count), and may be opened on another thread than the one that
    closed them: a database switch closes on the message thread and the
    loading thread opens at the end of the load. A close() from inside a block
    on the audio thread itself counts but does not wait (the work then runs
    on the rendering thread, between two parts of its own block).

    All members are lock-free and allocation-free except close(), which may
    sleep. */
class ZnRenderGate
{
public:
    /** Audio thread. True when the block may render; false: silence. */
    bool tryEnter() noexcept
    {
        inside.store (std::this_thread::get_id(), std::memory_order_seq_cst);
        if (closures.load (std::memory_order_seq_cst) == 0)
            return true;
        inside.store (std::thread::id(), std::memory_order_release);
        silenced.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    /** Audio thread, after a tryEnter() that returned true. */
    void leave() noexcept { inside.store (std::thread::id(), std::memory_order_release); }

    /** Closes, then waits until the block in progress (if any) has left.
        Never call it while holding something the audio thread waits for. */
    void close();

    /** Gives back one closure; the gate opens when none is left. Any thread. */
    void open() noexcept { closures.fetch_sub (1, std::memory_order_seq_cst); }

    bool isClosed() const noexcept { return closures.load() > 0; }

    /** Blocks that found the gate closed since construction. */
    int64_t silencedBlocks() const noexcept { return silenced.load (std::memory_order_relaxed); }

    /** One audio block's passage: tryEnter() on construction, leave() when it
        ends if it entered. */
    class Entry
    {
    public:
        explicit Entry (ZnRenderGate& g) noexcept : gate (g), entered (g.tryEnter()) {}
        ~Entry()
        {
            if (entered)
                gate.leave();
        }
        bool isOpen() const noexcept { return entered; }
        Entry (const Entry&) = delete;
        Entry& operator= (const Entry&) = delete;

    private:
        ZnRenderGate& gate;
        const bool entered;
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
    std::atomic<int> closures { 0 };
    /** The thread inside a block, or no thread. */
    std::atomic<std::thread::id> inside {};
    std::atomic<int64_t> silenced { 0 };

    static_assert (std::atomic<std::thread::id>::is_always_lock_free);
};
