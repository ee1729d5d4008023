#include "riffbox/ZnRiffFifo.h"

#include <algorithm>

bool ZnRiffFifo::post (const ZnRiff& riff)
{
    auto snapshot = std::make_shared<const ZnRiffSnapshot> (riff);

    const std::lock_guard<std::mutex> guard (writerLock);
    releaseUnused();

    const int read = readIndex.load();
    const int write = writeIndex.load();
    const int freeSpace = read - write > 0 ? read - write : capacity - (write - read);
    const int toWrite = freeSpace > 1 ? 1 : freeSpace - 1;
    if (toWrite <= 0)
        return false;

    slots[(size_t) write] = snapshot;   // empty: the reader moved its previous snapshot out
    slotGenerations[(size_t) write] = ++lastPosted;
    retired.push_back ({ std::move (snapshot), lastPosted });
    writeIndex.store ((write + 1) % capacity);
    return true;
}

std::shared_ptr<const ZnRiffSnapshot> ZnRiffFifo::takeNewest() noexcept
{
    // The snapshot returned last is the only one this side still holds.
    adopted.store (lastTaken, std::memory_order_release);

    std::shared_ptr<const ZnRiffSnapshot> newest;
    for (;;)
    {
        const int read = readIndex.load();
        const int write = writeIndex.load();
        if (write == read)
            break;
        // Moved out, so a passed slot keeps nothing alive; the writer's retire
        // list holds another reference, so dropping the previous one never frees.
        newest = std::move (slots[(size_t) read]);
        lastTaken = slotGenerations[(size_t) read];
        readIndex.store ((read + 1) % capacity);
    }
    return newest;
}

int ZnRiffFifo::numPending() const noexcept
{
    const int pending = writeIndex.load() - readIndex.load();
    return pending < 0 ? pending + capacity : pending;
}

size_t ZnRiffFifo::numRetained() const
{
    const std::lock_guard<std::mutex> guard (writerLock);
    return retired.size();
}

void ZnRiffFifo::releaseUnused()
{
    // Older than the acknowledged generation: the reader has passed it and
    // dropped every reference it took, so only this list holds it.
    const uint64_t acknowledged = adopted.load (std::memory_order_acquire);
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [acknowledged] (const Retired& r) { return r.generation < acknowledged; }),
                   retired.end());
}
