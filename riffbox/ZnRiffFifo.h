#pragma once

#include "riffbox/ZnRiff.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** The riff snapshot queue: ten slots of shared riff copies handed from the
    editing side to the audio thread without locks on the reading side.

    One slot always stays free, so at most nine snapshots are pending; a post
    to a full queue is dropped. Writers (message thread, state restore on a
    host thread, the first prepareToPlay) are serialised by a mutex that the
    audio thread never takes. Every snapshot the writer made is also kept on
    a retire list and destroyed on a writing thread once nobody else holds
    it, so the audio thread never frees a riff. */
class ZnRiffFifo
{
public:
    static constexpr int capacity = 10;

    ZnRiffFifo() = default;
    ~ZnRiffFifo() = default;

    /** Copies riff into a new snapshot and queues it. Returns false when the
        queue was full and the snapshot was dropped. Never the audio thread. */
    bool post (const ZnRiff& riff);

    /** Audio thread: takes every pending snapshot and returns the newest, or
        an empty pointer when none was pending. Lock-free, never allocates;
        the returned reference keeps the snapshot alive. */
    std::shared_ptr<const ZnRiff> takeNewest() noexcept;

    /** Number of snapshots waiting to be read (any thread). */
    int numPending() const noexcept;

    /** Snapshots still kept for destruction on a writing thread (tests). */
    size_t numRetained() const;

private:
    void releaseUnused();

    std::array<std::shared_ptr<const ZnRiff>, capacity> slots;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    mutable std::mutex writerLock;
    std::vector<std::shared_ptr<const ZnRiff>> retired;

    JUCE_DECLARE_NON_COPYABLE (ZnRiffFifo)
};
