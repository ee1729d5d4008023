#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

/** The settings of one sample as its sample database gives them. Written by
    the loader before the sample is published; afterwards only `tune`, `gain`
    and `sampleId` change (tuning files, any thread but the audio thread),
    and they are atomics that voices may read on the audio thread. */
struct ZnSampleInfo
{
    /** The range of `tune` and `gain`, from a database or a tuning file:
        the tuning file's own (a sample's correction, within a semitone
        either way; a gain of at most +6 dB). The demo databases write 0
        and 1. A voice reads the gain through boundedGain, so a value that
        strays outside never sets its level. */
    static constexpr int32_t maxTuneCents = 100;
    static constexpr float maxGain = 2.0f;

    /** What the field holds when a database record does not give it. */
    static constexpr int32_t defaultTune = 0;
    static constexpr float defaultGain = 0.0f;

    /** A tune or gain as a file gives it (a database record, a tuning file),
        as the sample takes it: past its range, at the bound it passed; not a
        finite number, `unchanged` (a record's default, a tuned sample's
        current value), as if the file did not give it. Both readers go
        through here, so one value plays the same from either file. */
    static int32_t tuneFromFile (double cents, int32_t unchanged) noexcept
    {
        if (! std::isfinite (cents))
            return unchanged;
        return (int32_t) std::lround (std::clamp (cents, (double) -maxTuneCents, (double) maxTuneCents));
    }
    /** Checked as a double: a value beyond a float's range is at the bound,
        not infinite. */
    static float gainFromFile (double gain, float unchanged) noexcept
    {
        if (! std::isfinite (gain))
            return unchanged;
        return (float) std::clamp (gain, 0.0, (double) maxGain);
    }

    /** 0 for a value that is not a number. */
    float boundedGain() const noexcept
    {
        const auto g = gain.load (std::memory_order_relaxed);
        return g >= 0.0f ? (g <= maxGain ? g : maxGain) : 0.0f;
    }

    std::atomic<int32_t> sampleId { 0 };
    std::string groupName;
    int32_t groupId = 0;
    int32_t rootNote = 0;
    int32_t noteRangeLeft = 0;
    int32_t noteRangeRight = 0;
    int32_t velBottom = 0;
    int32_t velTop = 0;
    int32_t velLayer = 0;
    int64_t startSamplePos = 0;   // frames
    int64_t endSamplePos = 0;     // frames; the loader turns 0 into the last frame
    int32_t useLoop = 0;
    int64_t loopStartPos = 0;     // frames
    int64_t loopEndPos = 0;       // frames; the loader turns 0 into endSamplePos
    int64_t cueStartPos = 0;      // frames preloaded beyond the head for streamed samples
    int32_t cueHeadCount = 0;
    int32_t preloadedBlocks = 0;
    std::atomic<int32_t> tune { defaultTune };   // cents
    std::atomic<float> gain { defaultGain };     // linear factor
    int32_t useCue = 0;
    int64_t cueOffset = 0;        // record frames skipped before frame 0
    int64_t cueNumFrames = 0;
    int32_t cycle = 0;            // zero-based
    bool isDoublingEnabled = false;
    bool isTuningEnabled = false;
    std::string dbName;
};
