#include "engine/ZnSampleMemory.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool regionsAllowed = false;
#else
constexpr bool regionsAllowed = true;
#endif

constexpr std::size_t pageBytes = 4096;
constexpr std::size_t hugePageBytes = 2u << 20;
constexpr std::size_t regionBytes = 4u << 20;
constexpr std::size_t smallestRegionBlock = 16u << 10;
constexpr std::size_t largestRegionBlock = 1u << 20;

std::size_t roundedToPages (std::size_t bytes) noexcept
{
    return (bytes + pageBytes - 1) / pageBytes * pageBytes;
}

/** A region of regionBytes starting on a huge-page boundary, asked to be
    backed by huge pages; null when the system has no memory to map. */
char* mapRegion() noexcept
{
    // Mapped with room to spare, then trimmed to an aligned region.
    const std::size_t mapped = regionBytes + hugePageBytes;
    void* p = ::mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<char*> (p);
    auto* aligned = reinterpret_cast<char*> ((reinterpret_cast<std::uintptr_t> (start) + hugePageBytes - 1)
                                             & ~(std::uintptr_t) (hugePageBytes - 1));
    if (aligned > start)
        ::munmap (start, (std::size_t) (aligned - start));
    if (auto* end = start + mapped; end > aligned + regionBytes)
        ::munmap (aligned + regionBytes, (std::size_t) (end - (aligned + regionBytes)));
    // Advice only: without huge pages the region works with small ones.
    ::madvise (aligned, regionBytes, MADV_HUGEPAGE);
    return aligned;
}

/** The blocks of one size: those given back, then the rest of the region
    being cut. */
struct SizeClass
{
    struct FreeBlock
    {
        FreeBlock* next;
    };
    FreeBlock* freeList = nullptr;
    char* cut = nullptr;
    char* cutEnd = nullptr;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

/** Made on first use and never destroyed: blocks may be given back while
    the process's static objects are destroyed (the library is one). */
std::map<std::size_t, SizeClass>& classes()
{
    static auto* c = new std::map<std::size_t, SizeClass>();
    return *c;
}
} // namespace

bool ZnSampleMemory::usesRegions (std::size_t bytes) noexcept
{
    return regionsAllowed && bytes >= smallestRegionBlock && bytes <= largestRegionBlock;
}

void* ZnSampleMemory::allocate (std::size_t bytes)
{
    if (! usesRegions (bytes))
        return ::operator new (bytes);

    const auto size = roundedToPages (bytes);
    const std::lock_guard<std::mutex> guard (lock());
    auto& c = classes()[size];
    if (auto* block = c.freeList)
    {
        c.freeList = block->next;
        return block;
    }
    if (c.cut == nullptr || (std::size_t) (c.cutEnd - c.cut) < size)
    {
        // The tail of the region left behind is smaller than one block.
        auto* region = mapRegion();
        if (region == nullptr)
            throw std::bad_alloc();
        c.cut = region;
        c.cutEnd = region + regionBytes;
    }
    auto* block = c.cut;
    c.cut += size;
    return block;
}

void ZnSampleMemory::release (void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (! usesRegions (bytes))
    {
        ::operator delete (block);
        return;
    }
    const std::lock_guard<std::mutex> guard (lock());
    auto& c = classes()[roundedToPages (bytes)];
    c.freeList = new (block) SizeClass::FreeBlock { c.freeList };
}
