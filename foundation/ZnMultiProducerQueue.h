#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** A fixed-capacity ring of plain values that any number of threads push
    to and one thread pops from, none of them ever blocking or allocating.

    Each slot carries a sequence number: a producer claims the next free
    position with a compare-and-swap on the tail, writes its value and then
    publishes the slot; the consumer takes a slot only once it is published,
    so values come out in the order their positions were claimed (each
    producer's own values in the order it pushed them). A part of the
    capacity can be kept for urgent values, as in ZnBoundedQueue: an
    ordinary push is refused once fewer than `reserve` slots are free, an
    urgent push may use every slot. With several producers racing, the
    reserve is kept as seen at each claim. */
template <typename T, size_t Capacity>
class ZnMultiProducerQueue
{
public:
    static_assert (Capacity >= 2, "a queue needs room");
    static constexpr size_t capacity = Capacity;

    ZnMultiProducerQueue() noexcept
    {
        for (size_t i = 0; i < Capacity; ++i)
            slots_[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Any thread: copies value in; false (nothing stored) when the queue
        has no room for it. urgent pushes ignore the reserve. Lock-free. */
    bool push (const T& value, bool urgent = false, size_t reserve = 0) noexcept
    {
        const size_t limit = urgent || reserve >= Capacity ? Capacity : Capacity - reserve;
        size_t position = tail_.load (std::memory_order_relaxed);
        for (;;)
        {
            const size_t head = head_.load (std::memory_order_acquire);
            // A tail read before the consumer moved on may lie behind it.
            if (position < head)
            {
                position = tail_.load (std::memory_order_relaxed);
                continue;
            }
            if (position - head >= limit)
                return false;
            auto& slot = slots_[position % Capacity];
            const size_t sequence = slot.sequence.load (std::memory_order_acquire);
            if (sequence == position)
            {
                if (tail_.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    slot.value = value;
                    slot.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
                // position now holds the tail another producer left.
            }
            else if (sequence < position)
            {
                return false;   // the slot still holds a value a lap behind: full
            }
            else
            {
                position = tail_.load (std::memory_order_relaxed);
            }
        }
    }

    /** The one consumer: moves the oldest published value into out; false
        when there is none (empty, or the oldest claimed slot still being
        written). */
    bool pop (T& out) noexcept
    {
        const size_t head = head_.load (std::memory_order_relaxed);
        auto& slot = slots_[head % Capacity];
        if (slot.sequence.load (std::memory_order_acquire) != head + 1)
            return false;
        out = slot.value;
        slot.sequence.store (head + Capacity, std::memory_order_release);
        head_.store (head + 1, std::memory_order_release);
        return true;
    }

    /** Any thread: a snapshot of the number of positions claimed and not
        yet popped. */
    size_t size() const noexcept
    {
        const size_t head = head_.load (std::memory_order_acquire);
        const size_t tail = tail_.load (std::memory_order_acquire);
        return tail > head ? tail - head : 0;
    }

    bool empty() const noexcept { return size() == 0; }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        T value {};
    };

    std::array<Slot, Capacity> slots_ {};
    alignas (64) std::atomic<size_t> head_ { 0 };
    alignas (64) std::atomic<size_t> tail_ { 0 };
};
