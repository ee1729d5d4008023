#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

/** Where a sample library keeps the frames it holds in memory (heads,
    preloaded chunks, whole samples).

    A load fills tens of megabytes at once, in blocks of one size (a head or
    a chunk of "BufSize" frames). Taken from the general heap, every 4 KiB
    page of them costs a page fault on first touch, and those faults, not the
    reading, are most of a load's time. Here blocks of 16 KiB to 1 MiB are
    cut from 4 MiB regions that ask the system for huge pages, one free list
    per block size, so a load faults a few times per region; a block given
    back is reused by the next load of that size. Regions stay with the
    process (the library itself does too). Other sizes, and every size in a
    sanitizer build (so that the sanitizer sees every access), come from the
    general heap.

    Loading, disk-streaming and message threads; never the audio thread
    (allocating takes a lock and may map memory). */
namespace ZnSampleMemory
{
/** Memory for `bytes` bytes, aligned for any float; throws std::bad_alloc
    when none is left. */
void* allocate (std::size_t bytes);

/** Gives back what allocate returned for the same `bytes`. */
void release (void* block, std::size_t bytes) noexcept;

/** Whether blocks of this size come from the huge-page regions. */
bool usesRegions (std::size_t bytes) noexcept;
} // namespace ZnSampleMemory

/** The standard allocator interface over ZnSampleMemory. */
template <typename T>
struct ZnSampleMemoryAllocator
{
    using value_type = T;

    ZnSampleMemoryAllocator() noexcept = default;
    template <typename U>
    ZnSampleMemoryAllocator (const ZnSampleMemoryAllocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t n) { return static_cast<T*> (ZnSampleMemory::allocate (n * sizeof (T))); }
    void deallocate (T* p, std::size_t n) noexcept { ZnSampleMemory::release (p, n * sizeof (T)); }

    /** Elements made without a value (resize, the size constructor) are
        default-initialised: floats are left as the memory holds them, for a
        loader that writes every frame itself. assign and the constructors
        that take a value still fill. */
    template <typename U>
    void construct (U* p) noexcept (std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*> (p)) U;
    }
    template <typename U, typename... Args>
    void construct (U* p, Args&&... args)
    {
        ::new (static_cast<void*> (p)) U (std::forward<Args> (args)...);
    }

    template <typename U>
    bool operator== (const ZnSampleMemoryAllocator<U>&) const noexcept
    {
        return true;
    }
};

/** Interleaved frames of a sample held in memory (resize leaves new frames
    uninitialised, see ZnSampleMemoryAllocator::construct). */
using ZnSampleFrames = std::vector<float, ZnSampleMemoryAllocator<float>>;

/** Frames compare with a plain vector of floats element by element. */
inline bool operator== (const ZnSampleFrames& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin());
}
