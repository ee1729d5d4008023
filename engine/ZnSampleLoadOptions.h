#pragma once

#include <atomic>
#include <functional>
#include <string>

/** What a sample-database load needs to know about the instrument that asks
    for it: whether its voices stream from disk, the product hook called after
    a database's last sample, and an optional cancel request that the loader
    checks while it copies the document, plans and builds the records, and
    between samples. */
struct ZnSampleLoadOptions
{
    /** Streamed samples keep a head of headFrames in memory; others are
        held whole. */
    bool diskStreaming = true;
    /** Called on the loading thread with the database's "DBName" after all
        its samples loaded. */
    std::function<void (const std::string&)> loadSampleHelper;
    /** Set by another thread to abandon a load; the load then fails and
        leaves nothing behind. */
    const std::atomic<bool>* cancelRequested = nullptr;

    /** Whether a cancel has been requested (relaxed: the flag carries no data). */
    bool isCancelled() const noexcept
    {
        return cancelRequested != nullptr && cancelRequested->load (std::memory_order_relaxed);
    }
};
