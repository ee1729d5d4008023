#pragma once

#include <atomic>
#include <vector>

/** A single-producer, single-consumer queue of spectrum frames of a fixed number of doubles.
    One slot always stays free. Slots are allocated at construction; `push` and `pop` never
    allocate, lock or wait. Producer: the audio thread; consumer: a view's timer. */
class FFTBuffer
{
public:
    FFTBuffer (int points, int slots, double initialValue);

    /** Producer: copies points values into the next slot when at least 2 slots are free, else drops
        the frame; returns whether it was queued. */
    bool push (const double* values) noexcept;
    /** Consumer: copies the oldest frame into out (points values) and returns true, or false. */
    bool pop (double* out) noexcept;
    /** Frames waiting (a snapshot). */
    int ready() const noexcept;

    int getPointCount() const noexcept { return points_; }
    int getSlotCount() const noexcept { return slotCount_; }

private:
    int slotCount_;
    std::atomic<int> read_ { 0 };
    std::atomic<int> write_ { 0 };
    std::vector<std::vector<double>> slots_;
    int points_;
};
