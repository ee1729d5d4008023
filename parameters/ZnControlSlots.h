#pragma once

#include <array>
#include <atomic>
#include <thread>

/** A fixed-capacity registry of non-owning pointers that one thread (the
    message thread) changes while any number of other threads walk it.

    Walkers (walk) never block and never allocate: they may run on the audio
    thread. add and remove run on the message thread only. remove waits,
    yielding, until every walk that may still hold the removed pointer has
    ended, so that the caller may destroy the object right after it returns;
    walks are a handful of loads and stores, so the wait is short.
    Each slot carries a copy of two integers taken at registration, readable
    by walkers together with the pointer. */
template <typename T, int Capacity>
class ZnControlSlots
{
public:
    struct Entry
    {
        T* item;
        int first;
        int last;
    };

    /** Stores item in the first free slot; false when all slots are taken. */
    bool add (T* item, int first = 0, int last = 0) noexcept
    {
        for (auto& slot : slots)
        {
            if (slot.item.load (std::memory_order_relaxed) == nullptr)
            {
                slot.first.store (first, std::memory_order_relaxed);
                slot.last.store (last, std::memory_order_relaxed);
                slot.item.store (item, std::memory_order_seq_cst);
                return true;
            }
        }
        return false;
    }

    /** Empties the first slot that holds item; false when none does. */
    bool remove (T* item) noexcept
    {
        for (auto& slot : slots)
        {
            if (slot.item.load (std::memory_order_relaxed) == item)
            {
                slot.item.store (nullptr, std::memory_order_seq_cst);
                while (activeWalkers.load (std::memory_order_seq_cst) != 0)
                    std::this_thread::yield();
                return true;
            }
        }
        return false;
    }

    bool contains (const T* item) const noexcept
    {
        for (auto& slot : slots)
            if (slot.item.load (std::memory_order_relaxed) == item)
                return true;
        return false;
    }

    int size() const noexcept
    {
        int n = 0;
        for (auto& slot : slots)
            n += slot.item.load (std::memory_order_relaxed) != nullptr ? 1 : 0;
        return n;
    }

    /** Calls fn (Entry) for every occupied slot in slot order. Any thread;
        lock-free. fn must not add or remove items. */
    template <typename Fn>
    void walk (Fn&& fn) const noexcept
    {
        activeWalkers.fetch_add (1, std::memory_order_seq_cst);
        for (auto& slot : slots)
        {
            if (auto* item = slot.item.load (std::memory_order_seq_cst))
                fn (Entry { item, slot.first.load (std::memory_order_relaxed),
                            slot.last.load (std::memory_order_relaxed) });
        }
        activeWalkers.fetch_sub (1, std::memory_order_seq_cst);
    }

    /** Visits the occupied slots without the walker accounting: for the
        thread that adds and removes, which no removal can race. */
    template <typename Fn>
    void visitOwned (Fn&& fn) const
    {
        for (auto& slot : slots)
            if (auto* item = slot.item.load (std::memory_order_acquire))
                fn (item);
    }

    static constexpr int capacity = Capacity;

private:
    struct Slot
    {
        std::atomic<T*> item { nullptr };
        std::atomic<int> first { 0 };
        std::atomic<int> last { 0 };
    };

    std::array<Slot, Capacity> slots;
    mutable std::atomic<int> activeWalkers { 0 };
};
