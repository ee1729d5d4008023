#pragma once

#include "riffbox/ZnRiffSnapshot.h"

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
    a retire list with its generation (1, 2, ... in post order) and destroyed
    on a writing thread once the audio thread has acknowledged a newer one,
    so the audio thread never frees a riff.

    The reader's contract: it keeps only the snapshot takeNewest returned
    last and drops the one before by its next call. Each call first
    publishes (release) the generation of the snapshot it returned last;
    every older snapshot was passed by the reader and no longer referenced
    there, so the writer (acquire) may drop its own reference to it. */
class ZnRiffFifo
{
public:
    static constexpr int capacity = 10;

    ZnRiffFifo() = default;
    ~ZnRiffFifo() = default;

    /** Copies riff into a new snapshot, with the index its player reads,
        and queues it. Returns false when the queue was full and the snapshot
        was dropped. Never the audio thread. */
    bool post (const ZnRiff& riff);

    /** Audio thread: takes every pending snapshot and returns the newest, or
        an empty pointer when none was pending. Lock-free, never allocates;
        the returned reference keeps the snapshot alive. */
    std::shared_ptr<const ZnRiffSnapshot> takeNewest() noexcept;

    /** Number of snapshots waiting to be read (any thread). */
    int numPending() const noexcept;

    /** Snapshots still kept for destruction on a writing thread (tests). */
    size_t numRetained() const;

private:
    void releaseUnused();

    struct Retired
    {
        std::shared_ptr<const ZnRiffSnapshot> riff;
        uint64_t generation = 0;
    };

    std::array<std::shared_ptr<const ZnRiffSnapshot>, capacity> slots;
    std::array<uint64_t, capacity> slotGenerations {};
    std::atomic<uint64_t> adopted { 0 };   // written by the reader only
    uint64_t lastTaken = 0;                // reader only
    uint64_t lastPosted = 0;               // writers, under writerLock
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    mutable std::mutex writerLock;
    std::vector<Retired> retired;

    JUCE_DECLARE_NON_COPYABLE (ZnRiffFifo)
};
