/*
 * Applies settings to the compressor and carries gain tables from the writers to the audio thread.
 * Threshold, ratio and knee edit the curve under curveLock_, a table is built from it, and
 * postTable puts that in the pending slot under lock_. adoptPendingTable swaps it in and parks the
 * old one for the next postTable to free. Times and makeup need no table and go through
 * setAndApplyLatest.
 */
#include "dsp/ZnCompressorV1.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace
{
/** Stores value as the setting, then gives what derives from it (apply) the setting stored last:
    a setting changes at once on any thread, and of two writers at once the one whose store came
    last applies after it, or the other sees the setting move and applies again, so the derived
    values never keep the earlier writer's. Compared by bits: a NaN ends the loop too. */
template <typename Apply>
void setAndApplyLatest (std::atomic<float>& setting, float value, Apply&& apply) noexcept
{
    setting.store (value);
    for (;;)
    {
        const float latest = setting.load();
        apply (latest);
        // Say A stores 5 and reads it, B stores and applies 8, then A applies its 5. A now reads 8
        // here, goes round again and applies 8.
        if (std::bit_cast<std::uint32_t> (setting.load()) == std::bit_cast<std::uint32_t> (latest))
            return;
    }
}
} // namespace

ZnCompressorV1::ZnCompressorV1()
{
    // These match the initial threshold_ and ratio_. setThreshold and setRatio ignore a value
    // equal to the stored one, so the curve has to get its first points here.
    curve_.setThresholdAndRatio (-18.0f, 4.0f);
    postTable (curve_.genLKTable());
}

ZnCompressorV1::~ZnCompressorV1()
{
    delete pending_;
    delete retired_;
}

void ZnCompressorV1::setAttack (float ms) noexcept
{
    setAndApplyLatest (attackMs, ms, [this] (float latest)
    {
        gainEnvelope.setAttack (latest);
        autoReleaseEnvelope.setAttack (latest);
    });
}

void ZnCompressorV1::setRelease (float ms) noexcept
{
    // The auto-release envelope shares the attack setting but does not follow this one.
    setAndApplyLatest (releaseMs_, ms, [this] (float latest) { gainEnvelope.setRelease (latest); });
}

void ZnCompressorV1::setSoftKnee (bool on)
{
    softKnee_.store (on, std::memory_order_relaxed);
    kneeFactor_.store (on ? 0.5f : 0.0f, std::memory_order_relaxed);
    {
        std::lock_guard<ZnRecursiveMutex> guard (curveLock_);
        curve_.setKneeFactor (on ? 0.5f : 0.0f);
    }
    rebuildTable();
}

void ZnCompressorV1::setThreshold (float db)
{
    // The comparison is with the last accepted value, so small moves add up: from -18, -17.995 is
    // dropped, but a following -17.98 passes.
    if (std::abs (db - threshold_.load (std::memory_order_relaxed)) <= 0.01f)
        return;
    threshold_.store (db, std::memory_order_relaxed);
    updateCurve();
}

void ZnCompressorV1::setRatio (float ratio)
{
    if (std::abs (ratio - ratio_.load (std::memory_order_relaxed)) <= 0.01f)
        return;
    ratio_.store (ratio, std::memory_order_relaxed);
    updateCurve();
}

void ZnCompressorV1::updateCurve()
{
    const float t = threshold_.load (std::memory_order_relaxed);
    const float r = ratio_.load (std::memory_order_relaxed);
    // Half the curve's output level at 0 dB input: T = -18 and R = 4 give 0.5 x -18 x 0.75 =
    // -6.75.
    autoMakeupOffset.store (0.5 * (double) t * (1.0 - 1.0 / (double) r), std::memory_order_relaxed);
    {
        std::lock_guard<ZnRecursiveMutex> guard (curveLock_);
        curve_.setThresholdAndRatio (t, r);
    }
    rebuildTable();
}

void ZnCompressorV1::setMakeupGain (float db) noexcept
{
    setAndApplyLatest (makeupDb_, db, [this] (float latest)
    { makeupGain.store (latest <= -100.0f ? 0.0 : std::pow (10.0, (double) latest / 20.0), std::memory_order_relaxed); });
}

void ZnCompressorV1::setCrestAttack (float ms) noexcept
{
    setAndApplyLatest (crestAttackMs_, ms, [this] (float latest)
    {
        peakDetector.setAttack (latest);
        rmsDetector.setAttack (latest);
    });
}

void ZnCompressorV1::setCrestRelease (float ms) noexcept
{
    setAndApplyLatest (crestReleaseMs_, ms, [this] (float latest)
    {
        peakDetector.setRelease (latest);
        rmsDetector.setRelease (latest);
    });
}

void ZnCompressorV1::setSampleRate (float sampleRate) noexcept
{
    sampleRate_.store (sampleRate, std::memory_order_relaxed);
    gainEnvelope.setSampleRate (sampleRate);
    peakDetector.setSampleRate (sampleRate);
    rmsDetector.setSampleRate (sampleRate);
    crestAverager.setSampleRate (sampleRate);
    autoReleaseEnvelope.setSampleRate (sampleRate);
    autoMakeupEnvelope.setSampleRate (sampleRate);
    setMakeupGlideRate (sampleRate);
}

void ZnCompressorV1::rebuildTable()
{
    std::unique_ptr<ZnLKTable> table;
    {
        // The slow build holds only curveLock_, which the audio thread does not take when
        // adopting, so it cannot make that try-lock fail.
        std::lock_guard<ZnRecursiveMutex> guard (curveLock_);
        table = curve_.genLKTable();
    }
    postTable (std::move (table));
}

void ZnCompressorV1::postTable (std::unique_ptr<ZnLKTable> table)
{
    tablesPosted_.fetch_add (1, std::memory_order_relaxed);
    ZnLKTable* olderPending = nullptr;
    ZnLKTable* retired = nullptr;
    {
        std::lock_guard<ZnRecursiveMutex> guard (lock_);
        olderPending = pending_;
        retired = retired_;
        // Only pointers change hands under the lock; the deletes wait until it is released, which
        // keeps the time the audio thread may find it taken short. A null table just empties the
        // pending slot.
        pending_ = table.release();
        retired_ = nullptr;
    }
    delete olderPending;
    delete retired;
}

bool ZnCompressorV1::adoptPendingTable() noexcept
{
    std::unique_lock<ZnRecursiveMutex> guard (lock_, std::try_to_lock);
    // When a writer holds the lock, the table stays pending and a later call picks it up.
    if (! guard.owns_lock() || pending_ == nullptr)
        return false;
    // A writer empties the retired slot whenever it fills the pending one, so it is free here.
    retired_ = current_.release();
    // current_ was released just before, so this reset has nothing to delete on the audio thread.
    current_.reset (pending_);
    pending_ = nullptr;
    // Runs while the lock is still held, so no writer can free the retired table before this call
    // is done.
    useTable (current_.get());
    return true;
}

bool ZnCompressorV1::hasPendingTable() const noexcept
{
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    return pending_ != nullptr;
}
