/*
 * Passes meter values from one producer to one consumer through a ring and two atomic indices. The
 * producer can find when a value is due with countSample() or checkAndInsert(), writes into
 * writeSlot() and then calls finishWrite(); the consumer mirrors this with readSlot() and
 * finishRead(). Equal indices mean an empty queue.
 */
#include "dsp/ZnWaveSimple.h"

#include <algorithm>
#include <cmath>

ZnWaveSimple::ZnWaveSimple (float sampleRate, float valueRate, int capacity, float emptyValue)
    : samplesPerValue_ (std::max (1, valueRate > 0.0f ? (int) std::floor (sampleRate / valueRate) : 1)),
      sampleRate_ (sampleRate),
      emptyValue_ (emptyValue),
      valueRate_ (valueRate),
      capacity_ (std::max (2, capacity))
{
    ring_.assign ((size_t) capacity_, emptyValue_);
}

int ZnWaveSimple::getSize() const noexcept
{
    const int read = readIndex_.load (std::memory_order_acquire);
    const int write = writeIndex_.load (std::memory_order_acquire);
    // Adding the capacity keeps the difference positive after a wrap: write 1, read 3, capacity 4
    // gives 2.
    return (write - read + capacity_) % capacity_;
}

void ZnWaveSimple::checkAndInsert (int numSamples, std::vector<int>& positions)
{
    positions.clear();
    if (numSamples <= 0)
        return;

    // Index of the next due sample: with 882 samples per value and a counter of 512 it is 369; in
    // a block of 512 the counter then ends at 142.
    int p = samplesPerValue_ - sampleCounter_ - 1;
    if (p >= numSamples)
    {
        sampleCounter_ += numSamples;
        return;
    }
    p = std::max (p, 0);
    int last = p;
    for (; p < numSamples; p += samplesPerValue_)
    {
        positions.push_back (p);
        last = p;
    }
    sampleCounter_ = numSamples - last - 1;
}

bool ZnWaveSimple::countSample() noexcept
{
    if (++sampleCounter_ >= samplesPerValue_)
    {
        sampleCounter_ = 0;
        return true;
    }
    return false;
}

int ZnWaveSimple::writeSlot() const noexcept
{
    const int write = writeIndex_.load (std::memory_order_relaxed);
    const int read = readIndex_.load (std::memory_order_acquire);
    // One slot stays free, because a full ring would otherwise look like an empty one.
    return (write + 1) % capacity_ == read ? -1 : write;
}

void ZnWaveSimple::finishWrite() noexcept
{
    const int write = writeIndex_.load (std::memory_order_relaxed);
    writeIndex_.exchange ((write + 1) % capacity_, std::memory_order_acq_rel);
}

int ZnWaveSimple::readSlot() const noexcept
{
    const int read = readIndex_.load (std::memory_order_relaxed);
    const int write = writeIndex_.load (std::memory_order_acquire);
    return read == write ? -1 : read;
}

void ZnWaveSimple::finishRead() noexcept
{
    const int read = readIndex_.load (std::memory_order_relaxed);
    readIndex_.exchange ((read + 1) % capacity_, std::memory_order_acq_rel);
}

float ZnWaveSimple::getValue() noexcept
{
    const int slot = readSlot();
    if (slot < 0)
        return emptyValue_;
    const float value = ring_[(size_t) slot];
    finishRead();
    return value;
}

void ZnWaveSimple::reset() noexcept
{
    readIndex_.exchange (writeIndex_.load (std::memory_order_acquire), std::memory_order_acq_rel);
}

float ZnWaveSimple::toDb (float v) noexcept
{
    // Written as a negation so that NaN also gives -100.
    if (! (v > 0.0f))
        return -100.0f;
    return std::max (20.0f * std::log10 (v), -100.0f);
}
