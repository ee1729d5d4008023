#pragma once

#include "engine/ZnPackedWavFile.h"
#include "engine/ZnSampleInfo.h"
#include "engine/ZnSampleMemory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** One recording of a sample database: its settings, its reader and the
    frames held in memory (the whole recording, or for streamed samples the
    head and the preloaded chunks that follow it).

    Built and filled by the loader on a loading thread and read-only once the
    library publishes it, except `headState`, `lastReadPos` and the head of a
    sample purged at start, which belong to the disk-streaming side, and the
    tuning values of `info`. */
class ZnSample
{
public:
    ZnSample() = default;
    /** Lowers the library's memory count by what was counted for this sample. */
    ~ZnSample();

    /** Counts a user of the compact sample file, opening it when it has none.
        Loading and disk-streaming threads; not the audio thread. */
    void openFileIfNeeded();
    /** Releases a user of the compact sample file; the last one closes it. */
    void closeFileIfNeeded();

    int numChannels() const noexcept { return wavFile.numChannels; }

    /** Records that `bytes` of frames were preloaded for this sample and
        adds them to the library's memory count. */
    void countMemory (int64_t bytes) noexcept;

    /** The frames held in memory: in ZnSampleMemory, which the loader
        fills fast (see there). */
    ZnSampleFrames head;
    std::vector<ZnSampleFrames> chunks;
    ZnSampleInfo info;
    bool isLoaded = false;
    bool isStreamed = false;
    int32_t headFrames = 0;
    uint64_t streamStartPos = 0;
    std::atomic<uint64_t> lastReadPos { 0 };
    std::atomic<int32_t> headState { 0 };
    ZnPackedWavFile wavFile;
    std::array<float, 4> headTail {};
    std::vector<std::array<float, 4>> chunkTails;

    ZnSample (const ZnSample&) = delete;
    ZnSample& operator= (const ZnSample&) = delete;

private:
    std::atomic<int64_t> countedBytes { 0 };
};
