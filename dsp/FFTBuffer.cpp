/*
 * Passes fixed-size blocks from one writer thread to one reader thread through a lock-free ring.
 * One slot always stays free, so equal indices can only mean empty.
 */
#include "dsp/FFTBuffer.h"

#include <algorithm>

FFTBuffer::FFTBuffer (int points, int slots, double initialValue)
    : slotCount_ (std::max (2, slots)),
      slots_ ((size_t) slotCount_, std::vector<double> ((size_t) std::max (0, points), initialValue)),
      points_ (std::max (0, points))
{
}

int FFTBuffer::ready() const noexcept
{
    int n = write_.load (std::memory_order_acquire) - read_.load (std::memory_order_acquire);
    // A negative difference means the writer has wrapped: with 4 slots, write 1 and read 3 give -2
    // + 4 = 2.
    return n < 0 ? n + slotCount_ : n;
}

bool FFTBuffer::push (const double* values) noexcept
{
    const int w = write_.load (std::memory_order_relaxed);
    int used = w - read_.load (std::memory_order_acquire);
    if (used < 0)
        used += slotCount_;
    if (slotCount_ - used < 2)
        return false;
    std::copy (values, values + points_, slots_[(size_t) w].data());
    // Released after the copy, so a reader that sees the new index also sees the whole block.
    write_.store ((w + 1) % slotCount_, std::memory_order_release);
    return true;
}

bool FFTBuffer::pop (double* out) noexcept
{
    const int r = read_.load (std::memory_order_relaxed);
    if (write_.load (std::memory_order_acquire) == r)
        return false;
    std::copy (slots_[(size_t) r].begin(), slots_[(size_t) r].end(), out);
    read_.store ((r + 1) % slotCount_, std::memory_order_release);
    return true;
}
