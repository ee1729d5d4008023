#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** A fixed-capacity single-producer, single-consumer ring of plain values.

    One thread pushes, one thread pops; neither ever blocks or allocates.
    Several producers must serialise their pushes among themselves (the
    consumer takes no part in that). A part of the capacity can be kept for
    urgent values: an ordinary push is refused once fewer than `reserve`
    slots are free, an urgent push may use every slot. */
template <typename T, size_t Capacity>
class ZnBoundedQueue
{
public:
    static_assert (Capacity >= 2, "a queue needs room");
    static constexpr size_t capacity = Capacity;

    /** Producer: copies value in; false (nothing stored) when the queue has
        no room for it. urgent pushes ignore the reserve. */
    bool push (const T& value, bool urgent = false, size_t reserve = 0) noexcept
    {
        const size_t tail = tail_.load (std::memory_order_relaxed);
        const size_t head = head_.load (std::memory_order_acquire);
        const size_t used = tail - head;
        const size_t limit = urgent || reserve >= Capacity ? Capacity : Capacity - reserve;
        if (used >= limit)
            return false;
        slots_[tail % Capacity] = value;
        tail_.store (tail + 1, std::memory_order_release);
        return true;
    }

    /** Consumer: moves the oldest value into out; false when empty. */
    bool pop (T& out) noexcept
    {
        const size_t head = head_.load (std::memory_order_relaxed);
        if (head == tail_.load (std::memory_order_acquire))
            return false;
        out = slots_[head % Capacity];
        head_.store (head + 1, std::memory_order_release);
        return true;
    }

    /** Any thread: a snapshot of the number of values waiting. */
    size_t size() const noexcept
    {
        return tail_.load (std::memory_order_acquire) - head_.load (std::memory_order_acquire);
    }

    bool empty() const noexcept { return size() == 0; }

private:
    std::array<T, Capacity> slots_ {};
    std::atomic<size_t> head_ { 0 };
    std::atomic<size_t> tail_ { 0 };
};
