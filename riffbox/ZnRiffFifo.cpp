#include "riffbox/ZnRiffFifo.h"

#include <algorithm>

bool ZnRiffFifo::post (const ZnRiff& riff)
{
    auto snapshot = std::make_shared<const ZnRiff> (riff);

    const std::lock_guard<std::mutex> guard (writerLock);
    releaseUnused();

    const int read = readIndex.load();
    const int write = writeIndex.load();
    const int freeSpace = read - write > 0 ? read - write : capacity - (write - read);
    const int toWrite = freeSpace > 1 ? 1 : freeSpace - 1;
    if (toWrite <= 0)
        return false;

    slots[(size_t) write] = snapshot;   // the slot's previous snapshot stays on the retire list
    retired.push_back (std::move (snapshot));
    writeIndex.store ((write + 1) % capacity);
    return true;
}

std::shared_ptr<const ZnRiff> ZnRiffFifo::takeNewest() noexcept
{
    std::shared_ptr<const ZnRiff> newest;
    for (;;)
    {
        const int read = readIndex.load();
        const int write = writeIndex.load();
        if (write == read)
            break;
        newest = slots[(size_t) read];   // the writer holds another reference, so dropping the previous one never frees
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
    // use_count 1: only this list holds the snapshot. It has left its slot
    // and the reader has dropped it, so nobody can take it again.
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (const auto& p) { return p.use_count() == 1; }),
                   retired.end());
}
