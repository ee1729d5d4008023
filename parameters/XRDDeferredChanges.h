#pragma once

#include "foundation/ZnOwnedTimer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

/** The threads that render one instance's audio blocks.

    A host renders each instance's blocks on a thread of its choosing (one
    audio thread, or any thread of a worker pool from block to block) and
    calls into the instance on that thread before every block as well (a
    VST3 host's parameter changes arrive there before the block they belong
    to). Every block enters its thread here; the thread then counts as this
    instance's audio thread until the host prepares again or switches
    between offline and real-time rendering (forget), so a thread that
    rendered once and now does other work (a host that bounced offline on
    its own thread, then plays in real time on another) never counts as the
    audio thread. Another instance's audio thread does not count either.

    A host may call into the instance on its audio thread before the first
    block after a preparation or a switch between offline and real-time
    rendering (a VST3 host's parameter changes for that block), while no
    block has entered the thread yet. Work that may allocate, lock or wait
    therefore runs at once only where mayWorkAtOnce says so: on the message
    thread, never on any other thread, known or not.

    Threads: enter on the rendering thread; forget while no block runs or on
    the rendering thread before its block; isAudioThread and mayWorkAtOnce
    from any thread. All lock-free and allocation-free. */
class XRDAudioThreads
{
public:
    /** Threads remembered at once; a host pool with more workers than this
        keeps the latest (a dropped one counts again from its next block). */
    static constexpr int capacity = 16;

    /** The calling thread renders this instance's blocks from now on. */
    void enter() noexcept;

    /** True on a thread entered since the last forget (and not left). */
    bool isAudioThread() const noexcept;

    /** True where work that allocates, locks or waits may run at once: the
        message thread when it does not render this instance's blocks, or
        any thread while no message manager exists (nothing would ever carry
        out work left for it). Every other thread leaves such work to the
        message thread. */
    bool mayWorkAtOnce() const noexcept;

    /** No thread counts any more. */
    void forget() noexcept;

    /** The calling thread no longer counts (a test's thread that plays the
        message thread between the blocks it renders). */
    void leave() noexcept;

private:
    std::array<std::atomic<std::uint64_t>, capacity> threads_ {};
    std::atomic<unsigned> nextVictim_ { 0 };
};

/** Parameter work that must not run on an audio thread (it allocates,
    rebuilds tables, filters or delay lines, or suspends audio): the dispatch
    stores the value at once and leaves the action here; the message thread
    carries it out within a timer tick, the latest value of each id once, in
    ascending id order.

    While the host renders offline the timer leaves every action but the
    message thread's own (work that suspends audio and so may never run
    inside a block) to the rendering thread, which carries it out before
    each block (drainForBlock): an offline render then hears every change
    from the block that brought it, however fast it runs. Each action has one
    consumer at a time: the block and the timer drain under one lock, which
    the message thread's own actions never hold. A thread that does such
    work at once (runNow), or other work on what the actions reach
    (runExclusive: a host preparing on its own thread), takes the same lock,
    so the work never runs on two threads at once.

    Threads: post from any thread, lock-free and allocation-free (one slot
    per id, last value wins); drain on the message thread (the timer, or a
    test calling it); drainForBlock on an offline rendering thread or a
    preparing one (it may wait for the timer's drain); runNow and
    runExclusive on any thread but a real-time audio thread (they may wait
    for a drain). */
class XRDDeferredChanges
{
public:
    static constexpr int numSlots = 354;
    static constexpr int drainIntervalMs = 10;

    /** apply runs the deferred action of (id, value) on the draining thread.
        The timer starts when the object is built while a message manager
        exists (on any thread); its drains run on the message thread. */
    explicit XRDDeferredChanges (std::function<void (int id, float value)> apply,
                                 std::function<bool (int id)> messageThreadOnly = {});
    /** Stops the timer, waiting for a drain running on the message thread. */
    ~XRDDeferredChanges();

    /** No timer drain runs once it returns (but one that calls it), and none
        starts. Any thread; the owner stops it before what the actions use
        goes away. */
    void stopTimer() { timer_.stop(); }

    /** Leaves the action of id with value for the message thread. Ids outside
        0..numSlots-1 are ignored. Any thread; real-time safe. */
    void post (int id, float value) noexcept;

    /** Carries out the action of id with value now, on the calling thread,
        in place of any action waiting for id (a later drain would repeat an
        older value over it). An action that may run before a block runs
        while no drain of those runs: it waits for one in progress. On the
        thread that gathers (beginGathering) it is left in the slot instead,
        as post does. Any thread that may do the work at once (never an
        audio thread in real time); ids outside 0..numSlots-1 are ignored. */
    void runNow (int id, float value);

    /** From now until the matching endGathering, the work the calling thread
        would do at once (runNow) is left in the slots like any other
        thread's, one per id with the last value, and no drain runs on
        another thread (the timer's, an offline block's): a restore that sets
        an id many times does its work once, after every value is in place.
        It nests on the calling thread; true for the outermost call. One
        thread gathers at a time (the callers hold the document's
        exclusion): a second thread's call gathers nothing and returns false,
        and its work runs at once as before. Any thread but an audio thread
        in real time. */
    bool beginGathering() noexcept;

    /** Ends one beginGathering of the calling thread; the outermost end
        carries out every waiting action on the calling thread (drain), then
        lets the other drains run again. Returns how many ran. Never called
        inside runExclusive: the message thread's own work may suspend audio,
        which may wait for an offline block that waits for that lock. */
    int endGathering();

    /** Calls work while no drain of the actions that may run before a block
        runs (it waits for one in progress) and no other exclusive work: work
        on the objects those actions reach (the effects rack) never overlaps
        them, whatever thread does it. It nests (work may set parameters
        whose actions run at once). work must neither wait for the message
        thread nor close the render gate (an offline block may be waiting for
        this lock inside the gate). Any thread but an audio thread in real
        time. */
    template <typename Work>
    void runExclusive (Work&& work)
    {
        const std::lock_guard<std::recursive_mutex> lock (blockWorkLock_);
        work();
    }

    /** Carries out every waiting action. Message thread (or the gathering
        thread, at its end). Returns how many ran; nothing while another
        thread gathers. */
    int drain();

    /** The host renders offline (true) or in real time from now on. Any thread. */
    void setRenderingOffline (bool offline) noexcept { offline_.store (offline, std::memory_order_release); }

    /** Carries out every waiting action but the message thread's own, before
        an offline block renders or a preparation re-rates what they reach;
        nothing while a thread gathers (the block hears the gathered work
        once it ends). Offline rendering thread, or a preparing thread (never
        a real-time audio thread). Returns how many ran. */
    int drainForBlock() { return drainWhere (false, true); }

    bool hasPending() const noexcept { return anyBlockWork_.load() || anyMessageThreadWork_.load(); }

private:
    void timerCallback() { drainWhere (true, ! offline_.load (std::memory_order_acquire)); }

    /** Carries out the waiting actions of the message thread's own ids
        (messageThreadWork) and of the others (blockWork). */
    int drainWhere (bool messageThreadWork, bool blockWork);
    int drainKind (bool messageThreadOnly);

    std::function<void (int, float)> apply_;
    std::array<bool, numSlots> messageThreadOnly_ {};
    std::atomic<bool> offline_ { false };
    /** Held while the actions other than the message thread's own run, and
        by exclusive work: the effects rack's owner (XRDStateOwners). */
    std::recursive_mutex blockWorkLock_;
    ZnOwnedTimer timer_ { [this] { timerCallback(); } };
    std::array<std::atomic<float>, numSlots> values_ {};
    std::array<std::atomic<bool>, numSlots> pending_ {};
    /** Something waits among the ids that may run before a block, or among
        the message thread's own. */
    std::atomic<bool> anyBlockWork_ { false };
    std::atomic<bool> anyMessageThreadWork_ { false };
    /** The number of the thread that gathers (0: none), and its depth of
        nesting (that thread's own). */
    std::atomic<std::uint64_t> gatherer_ { 0 };
    int gatherDepth_ = 0;
    /** Whether another thread than the calling one gathers now. */
    bool othersGather() const noexcept;
};
