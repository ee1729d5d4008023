#include "dsp/ZnCompressorV1.h"

#include <cmath>
#include <mutex>

ZnCompressorV1::ZnCompressorV1()
{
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
    attackMs.store (ms, std::memory_order_relaxed);
    gainEnvelope.setAttack (ms);
    autoReleaseEnvelope.setAttack (ms);
}

void ZnCompressorV1::setRelease (float ms) noexcept
{
    releaseMs_.store (ms, std::memory_order_relaxed);
    gainEnvelope.setRelease (ms);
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
    autoMakeupOffset.store (0.5 * (double) t * (1.0 - 1.0 / (double) r), std::memory_order_relaxed);
    {
        std::lock_guard<ZnRecursiveMutex> guard (curveLock_);
        curve_.setThresholdAndRatio (t, r);
    }
    rebuildTable();
}

void ZnCompressorV1::setMakeupGain (float db) noexcept
{
    makeupDb_.store (db, std::memory_order_relaxed);
    makeupGain.store (db <= -100.0f ? 0.0 : std::pow (10.0, (double) db / 20.0), std::memory_order_relaxed);
}

void ZnCompressorV1::setCrestAttack (float ms) noexcept
{
    crestAttackMs_.store (ms, std::memory_order_relaxed);
    peakDetector.setAttack (ms);
    rmsDetector.setAttack (ms);
}

void ZnCompressorV1::setCrestRelease (float ms) noexcept
{
    crestReleaseMs_.store (ms, std::memory_order_relaxed);
    peakDetector.setRelease (ms);
    rmsDetector.setRelease (ms);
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
}

void ZnCompressorV1::rebuildTable()
{
    std::unique_ptr<ZnLKTable> table;
    {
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
        pending_ = table.release();
        retired_ = nullptr;
    }
    delete olderPending;
    delete retired;
}

bool ZnCompressorV1::adoptPendingTable() noexcept
{
    std::unique_lock<ZnRecursiveMutex> guard (lock_, std::try_to_lock);
    if (! guard.owns_lock() || pending_ == nullptr)
        return false;
    // A writer empties the retired slot whenever it fills the pending one, so it is free here.
    retired_ = current_.release();
    current_.reset (pending_);
    pending_ = nullptr;
    useTable (current_.get());
    return true;
}

bool ZnCompressorV1::hasPendingTable() const noexcept
{
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    return pending_ != nullptr;
}
