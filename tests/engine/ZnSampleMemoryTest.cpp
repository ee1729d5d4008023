// The memory a sample library keeps its frames in: every block is usable
// for its whole size, no two live blocks overlap (also across the regions
// blocks are cut from), and a block given back is handed out again.
#include "engine/ZnSampleMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST (ZnSampleMemory, BlocksOfEverySizeAreWholeAndApart)
{
    struct Case
    {
        const char* name;
        std::size_t bytes;
        int count;   // enough region blocks to need more than one region
    };
    const Case cases[] = {
        { "below the region sizes (general heap)", 4096, 50 },
        { "a mono head of 4096 frames", 4096 * 4, 600 },
        { "a stereo head of 4096 frames", 4096 * 8, 300 },
        { "a size that is not whole pages", 32768 + 12, 200 },
        { "the largest region size", 1u << 20, 9 },
        { "above the region sizes (general heap)", (1u << 20) + 4, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float*> blocks;
        const auto floats = c.bytes / sizeof (float);
        for (int i = 0; i < c.count; ++i)
        {
            auto* p = static_cast<float*> (ZnSampleMemory::allocate (c.bytes));
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % alignof (std::max_align_t), 0u);
            std::fill (p, p + floats, (float) i);
            blocks.push_back (p);
        }
        for (int i = 0; i < c.count; ++i)
        {
            const auto* p = blocks[(size_t) i];
            EXPECT_EQ (p[0], (float) i);
            EXPECT_EQ (p[floats - 1], (float) i) << "block " << i << " was overwritten by another";
        }
        for (auto* p : blocks)
            ZnSampleMemory::release (p, c.bytes);
    }
}

TEST (ZnSampleMemory, AGivenBackBlockIsUsedAgain)
{
    constexpr std::size_t bytes = 4096 * 8;
    if (! ZnSampleMemory::usesRegions (bytes))
        GTEST_SKIP() << "a sanitizer build takes every block from the general heap";
    auto* first = ZnSampleMemory::allocate (bytes);
    ZnSampleMemory::release (first, bytes);
    auto* again = ZnSampleMemory::allocate (bytes);
    EXPECT_EQ (again, first);
    ZnSampleMemory::release (again, bytes);
}

TEST (ZnSampleMemory, FramesBehaveAsAVectorOfFloats)
{
    ZnSampleFrames frames;
    frames.assign (4096 * 2, 0.5f);
    frames.push_back (0.25f);
    std::vector<float> plain (4096 * 2, 0.5f);
    plain.push_back (0.25f);
    EXPECT_TRUE (frames == plain);
    plain.back() = 0.0f;
    EXPECT_FALSE (frames == plain);
    ZnSampleFrames copy = frames;
    EXPECT_EQ (copy, frames);
}
