#pragma once

#include "dsp/CompCore.h"
#include "dsp/CompHistory.h"
#include "dsp/PivotPointCollection.h"
#include "dsp/ZnLKTable.h"
#include "foundation/ZnRecursiveMutex.h"

#include <atomic>
#include <memory>

/** The effects rack's feed-forward compressor: settings, curve, gain tables and the gain computer.

    Threads: the setters run on the parameter side (message thread, host threads, the audio thread
    for the settings that only store numbers); they build any new gain table there and hand it over
    through the pending slot. The envelope times and the makeup apply the value stored last to
    what derives from them, whatever order two writers at once run in. The audio thread calls
    `adoptPendingTable` at the start of each sub-block it compresses (a try-lock: it never waits)
    and then the `CompCore` process operations. The table the audio thread replaces is not freed
    there: it is parked and freed by the next writer. */
class ZnCompressorV1 : public CompCore
{
public:
    ZnCompressorV1();
    ~ZnCompressorV1() override;

    /** The meter feed; `history.watching` is the view's watching flag. */
    CompHistory history;

    // Parameter side.
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;
    /** Soft knee on (knee factor 0.5) or off (0): reshapes the curve and builds a new table at once. */
    void setSoftKnee (bool on);
    /** Ignored unless it differs from the stored threshold by more than 0.01 dB; otherwise new
        curve points and a new pending table. */
    void setThreshold (float db);
    /** The same rule for the ratio. */
    void setRatio (float ratio);
    void setRmsDetection (bool on) noexcept { rmsDetection.store (on, std::memory_order_relaxed); }
    void setAutoGain (bool on) noexcept { autoMakeup.store (on, std::memory_order_relaxed); }
    void setAutoRelease (bool on) noexcept { autoRelease.store (on, std::memory_order_relaxed); }
    /** Manual makeup in dB: gain 10^(dB/20), or 0 at -100 dB or lower. */
    void setMakeupGain (float db) noexcept;
    /** Attack and release of both level detectors (ms). */
    void setCrestAttack (float ms) noexcept;
    void setCrestRelease (float ms) noexcept;
    /** Re-rates all ten envelope detectors and the compressor (Hz); the envelope states stay. */
    void setSampleRate (float sampleRate) noexcept;

    /** Builds a table from the current curve and hands it over (any thread but the audio thread). */
    void rebuildTable();
    /** Hand-over of a table built elsewhere (the view's curve editor): replaces any pending one. */
    void postTable (std::unique_ptr<ZnLKTable> table);

    /** Audio thread: takes the pending table, if any, when the lock is free; returns true when a
        new table is now in use. Never allocates, frees or waits. */
    bool adoptPendingTable() noexcept;

    /** Writer side: the curve (the view edits it, then calls `rebuildTable`). */
    PivotPointCollection& curve() noexcept { return curve_; }

    float getThreshold() const noexcept { return threshold_.load (std::memory_order_relaxed); }
    float getRatio() const noexcept { return ratio_.load (std::memory_order_relaxed); }
    bool isSoftKnee() const noexcept { return softKnee_.load (std::memory_order_relaxed); }
    bool hasPendingTable() const noexcept;
    /** How many tables have been handed over (built from the curve or elsewhere). Any thread. */
    int getTablesPosted() const noexcept { return tablesPosted_.load (std::memory_order_relaxed); }

    std::atomic<bool> rmsDetection { false };
    std::atomic<bool> autoRelease { false };

private:
    void updateCurve();

    std::atomic<float> ratio_ { 4.0f };
    std::atomic<float> threshold_ { -18.0f };
    std::atomic<float> kneeFactor_ { 0.0f };
    std::atomic<float> releaseMs_ { 10.0f };
    std::atomic<float> makeupDb_ { 1.0f };
    std::atomic<bool> softKnee_ { false };
    std::atomic<float> crestAttackMs_ { 0.1f };
    std::atomic<float> crestReleaseMs_ { 1.0f };
    std::atomic<float> sampleRate_ { 44100.0f };

    ZnRecursiveMutex curveLock_; // serialises writers of the curve
    PivotPointCollection curve_;
    std::unique_ptr<ZnLKTable> current_;
    ZnLKTable* pending_ = nullptr;  // guarded by lock_
    ZnLKTable* retired_ = nullptr;  // guarded by lock_: the table the audio thread let go
    mutable ZnRecursiveMutex lock_; // the compressor lock: pending and retired slots only
    std::atomic<int> tablesPosted_ { 0 };
};
