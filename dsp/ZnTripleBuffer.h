#pragma once

#include <atomic>
#include <type_traits>

/** Hands the latest value of a trivially copyable type from one writer thread to one reader
    thread without locks or waiting. The writer's `publish` and the reader's `fetch` never block;
    a value published twice before the reader looks is seen once, as the newer value. */
template <typename T>
class ZnTripleBuffer
{
    static_assert (std::is_trivially_copyable_v<T>);

public:
    /** Writer thread only. */
    void publish (const T& value) noexcept
    {
        slots_[back_] = value;
        back_ = middle_.exchange (back_ | fresh, std::memory_order_acq_rel) & indexMask;
    }

    /** Reader thread only: copies the newest value published since the last fetch into out and
        returns true, or returns false and leaves out unchanged. Real-time safe. */
    bool fetch (T& out) noexcept
    {
        if ((middle_.load (std::memory_order_acquire) & fresh) == 0)
            return false;
        front_ = middle_.exchange (front_, std::memory_order_acq_rel) & indexMask;
        out = slots_[front_];
        return true;
    }

private:
    static constexpr int fresh = 4;
    static constexpr int indexMask = 3;

    T slots_[3] {};
    int back_ = 0;                  // writer's slot
    std::atomic<int> middle_ { 1 }; // hand-over slot and its fresh flag
    int front_ = 2;                 // reader's slot
};
