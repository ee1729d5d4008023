#pragma once

#include <atomic>
#include <vector>

/** A small lock-free queue of decimated meter values from the audio thread (the one producer) to
    a view's timer (the one consumer). At most capacity - 1 values are held; a full queue drops the
    new value. The producer alone writes the write index, the sample counter and the running values;
    the consumer alone writes the read index. A value is in the ring before the index that exposes
    it is published. Rings are allocated at construction; nothing allocates afterwards. */
class ZnWaveSimple
{
public:
    /** samplesPerValue = floor(sampleRate / valueRate), at least 1; capacity at least 2. */
    ZnWaveSimple (float sampleRate, float valueRate, int capacity, float emptyValue);
    virtual ~ZnWaveSimple() = default;

    ZnWaveSimple (const ZnWaveSimple&) = delete;
    ZnWaveSimple& operator= (const ZnWaveSimple&) = delete;

    /** Values ready to read (either thread; a snapshot). */
    virtual int getSize() const noexcept;

    // Producer (audio thread).

    /** Lists in positions the sample indices of the coming block of numSamples at which a value
        becomes due, and carries the count over to the next block. Allocates only if positions
        holds less capacity than the number of due positions. */
    void checkAndInsert (int numSamples, std::vector<int>& positions);

    /** Counts one sample; true when a value is due (the counter then restarts at 0). */
    bool countSample() noexcept;

    // Consumer (message thread).

    /** Pops one value, or returns the empty value when none is ready. */
    float getValue() noexcept;

    /** Drops every value ready. Safe while the producer runs: only the read index is written. */
    void reset() noexcept;

    int getSamplesPerValue() const noexcept { return samplesPerValue_; }
    int getSampleCounter() const noexcept { return sampleCounter_; }
    int getCapacity() const noexcept { return capacity_; }
    float getEmptyValue() const noexcept { return emptyValue_; }
    float getValueRate() const noexcept { return valueRate_; }

    /** A linear value in dB: -100 for v <= 0, else 20 log10 v but not below -100. */
    static float toDb (float v) noexcept;

protected:
    /** Producer: the slot the next value goes to, or -1 when the queue is full. */
    int writeSlot() const noexcept;
    /** Producer: publishes the value written into writeSlot(). */
    void finishWrite() noexcept;
    /** Consumer: the slot of the oldest value, or -1 when the queue is empty. */
    int readSlot() const noexcept;
    /** Consumer: releases the slot returned by readSlot(). */
    void finishRead() noexcept;

    std::vector<float> ring_;

private:
    int sampleCounter_ = 0;
    int samplesPerValue_;
    float sampleRate_;
    float emptyValue_;
    float valueRate_;
    int capacity_;
    std::atomic<int> readIndex_ { 0 };
    std::atomic<int> writeIndex_ { 0 };
};
