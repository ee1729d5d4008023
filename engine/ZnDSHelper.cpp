/*
 * Serves the streaming voices of the listed instruments from one thread, which sleeps on a
 * semaphore until signal wakes it and then makes one pass over the list. The list is read and
 * changed under `lock`, which a pass holds throughout, so removeInst cannot return while a pass
 * still uses the instrument. Starting and joining the thread follow the list as it fills and
 * empties.
 */
#include "engine/ZnDSHelper.h"

#include "engine/ZnAudioModule.h"
#include "engine/ZnInstrument.h"
#include "foundation/ZnTrace.h"

#include <algorithm>
#include <mutex>

ZnDSHelper& ZnDSHelper::getInstance()
{
    static ZnDSHelper registry;
    return registry;
}

ZnDSHelper::ZnDSHelper (bool startThreads) : startsThreads (startThreads)
{
}

ZnDSHelper::~ZnDSHelper()
{
    stopThread();
}

void ZnDSHelper::addInst (ZnInstrument* instrument)
{
    std::lock_guard<ZnRecursiveMutex> guard (lock);
    if (instrument == nullptr || std::find (instruments.begin(), instruments.end(), instrument) != instruments.end())
        return;
    instruments.push_back (instrument);
    if (startsThreads && ! thread.joinable())
        startThread();
}

void ZnDSHelper::removeInst (ZnInstrument* instrument)
{
    bool last = false;
    {
        std::lock_guard<ZnRecursiveMutex> guard (lock);
        instruments.erase (std::remove (instruments.begin(), instruments.end(), instrument), instruments.end());
        last = instruments.empty();
    }
    // Joined after `lock` is given up: the thread may be waiting for it in runOnePass, and a join
    // under the lock would then never end.
    if (last)
        stopThread();
}

bool ZnDSHelper::isListed (const ZnInstrument* instrument)
{
    std::lock_guard<ZnRecursiveMutex> guard (lock);
    return std::find (instruments.begin(), instruments.end(), instrument) != instruments.end();
}

int ZnDSHelper::instrumentCount()
{
    std::lock_guard<ZnRecursiveMutex> guard (lock);
    return (int) instruments.size();
}

void ZnDSHelper::signal() noexcept
{
    // Only the caller that turns the flag from false to true releases the semaphore, so many
    // signals before a pass cost one wake-up.
    if (! wakePending.exchange (true, std::memory_order_acq_rel))
        semaphore.release();
}

int ZnDSHelper::runOnePass()
{
    std::lock_guard<ZnRecursiveMutex> guard (lock);
    int fills = 0;
    for (auto* instrument : instruments)
        if (instrument != nullptr)
            if (auto* pool = instrument->voicePool())
                fills += pool->serviceStreams();
    passes.fetch_add (1, std::memory_order_relaxed);
    return fills;
}

void ZnDSHelper::startThread()
{
    exitRequested = false;
    // Running from here on: offline voices may wait for it before it is scheduled.
    threadState.store (1, std::memory_order_release);
    thread = std::thread ([this] { threadBody(); });
}

void ZnDSHelper::stopThread()
{
    if (! thread.joinable())
        return;
    // Set before the release, so the thread woken by it sees the request and leaves without
    // another pass.
    exitRequested = true;
    semaphore.release();
    thread.join();
    wakePending = false;
    // Drain wake-ups left for the stopped thread, so a restart begins idle.
    while (semaphore.try_acquire())
        ;
}

void ZnDSHelper::threadBody()
{
    TORVELL_TRACE_LOG ("diskStreamCallback started");
    while (! exitRequested.load())
    {
        semaphore.acquire();
        if (exitRequested.load())
            break;
        // Cleared before the pass, not after it: a signal that arrives during the pass then
        // releases the semaphore again and gets a further pass.
        wakePending.exchange (false, std::memory_order_acq_rel);   // reads the last signal: sees its request
        runOnePass();
    }
    TORVELL_TRACE_LOG ("diskStreamCallback exiting");
    threadState.store (2, std::memory_order_release);
}
