#pragma once

#include "tab/ZnTabByteReader.h"

#include <cstddef>
#include <cstdint>

/** What the song a reader builds may take in memory, in proportion to what it
    read. The model spends a few hundred bytes on a beat (ZnTabBeat) or a note
    (ZnTabNote) that a binary file writes in one to three bytes, and that a
    score document names again by its id in two: the readers' count caps alone
    let a file of a few megabytes, or a document of a few hundred kilobytes,
    make a gigabyte. Every reader charges each measure, beat and note it is
    about to make, before making it, and the song is refused ("load tab
    failed") once the charges pass floorBytes plus bytesPerInputByte for every
    byte read. A real file's song stays far below it: its bytes name each
    note and beat at length, and the floor alone holds some 50,000 notes in
    as many beats. Used on the loading thread, one per read. */
class ZnTabBudget
{
public:
    static constexpr int64_t floorBytes = 32 * 1024 * 1024;
    static constexpr int64_t bytesPerInputByte = 32;

    /** inputBytes: the bytes of the file or document read. */
    explicit ZnTabBudget (size_t inputBytes = 0) noexcept
        : limit (floorBytes + bytesPerInputByte * (int64_t) inputBytes) {}

    /** Charges count items of itemBytes each; throws "load tab failed" past the budget. */
    void spend (int64_t count, size_t itemBytes)
    {
        spent += count * (int64_t) itemBytes;
        if (spent > limit)
            znTabLoadFailed();
    }

    int64_t getLimit() const noexcept { return limit; }

private:
    int64_t limit;
    int64_t spent = 0;
};
