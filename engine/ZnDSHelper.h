#pragma once

#include "foundation/ZnRecursiveMutex.h"

#include <atomic>
#include <cstdint>
#include <semaphore>
#include <thread>
#include <vector>

class ZnInstrument;

/** The streaming registry: the instruments whose streaming voices one
    disk-streaming thread serves, the thread and its wake-up.

    The process-wide registry starts its thread when the first instrument is
    added and stops and joins it when the last one is removed, so no thread
    of ours runs once every plug-in instance is gone and the code can be
    unloaded. The thread holds `lock` for a whole pass; whoever rebuilds or
    frees an instrument's voices, or removes a sample database that they may
    have played, holds `lock` around it (the audio thread never takes it).

    Counters (relaxed atomics, any thread): refills that arrived too late in
    real time, offline waits that gave up, and reads that failed. */
class ZnDSHelper
{
public:
    /** The process-wide registry. */
    static ZnDSHelper& getInstance();

    /** A registry of its own (tests): with startThreads false no thread is
        ever started and passes run only through runOnePass(). */
    explicit ZnDSHelper (bool startThreads = true);
    /** Stops and joins the thread if it still runs. */
    ~ZnDSHelper();

    /** Lists the instrument once; starts the thread when it is the first.
        Message thread (processor construction). */
    void addInst (ZnInstrument* instrument);

    /** Removes every entry of the instrument, waiting for a pass in
        progress; stops and joins the thread when none is left. */
    void removeInst (ZnInstrument* instrument);

    /** Wakes the thread. Audio thread: lock-free, never blocks (at most one
        wake-up is ever pending). */
    void signal() noexcept;

    /** One pass over every listed instrument's voices under `lock`, on the
        calling thread. Returns the fills done. */
    int runOnePass();

    bool isThreadRunning() const noexcept { return threadState.load (std::memory_order_acquire) == 1; }
    bool isListed (const ZnInstrument* instrument);
    /** The number of entries listed now (takes `lock`). */
    int instrumentCount();

    /** Held by the thread for a whole pass. */
    ZnRecursiveMutex lock;
    /** 0 never started, 1 started (running), 2 left its loop. */
    std::atomic<int32_t> threadState { 0 };

    std::atomic<uint64_t> underruns { 0 };
    std::atomic<uint64_t> offlineTimeouts { 0 };
    std::atomic<uint64_t> readErrors { 0 };
    std::atomic<uint64_t> passes { 0 };

    ZnDSHelper (const ZnDSHelper&) = delete;
    ZnDSHelper& operator= (const ZnDSHelper&) = delete;

private:
    void startThread();
    void stopThread();
    void threadBody();

    const bool startsThreads;
    std::vector<ZnInstrument*> instruments;
    std::thread thread;
    std::counting_semaphore<> semaphore { 0 };
    std::atomic<bool> wakePending { false };
    std::atomic<bool> exitRequested { false };
};
