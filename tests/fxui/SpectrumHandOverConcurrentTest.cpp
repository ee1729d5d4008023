// The spectrum frames' hand-over from the view's timer to the render thread:
// every frame the reader takes is whole, and they come in order. Standard
// C++ only, so that it also runs under ThreadSanitizer.
#include "fxui/SpectrumHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (SpectrumHandOverConcurrent, TheRenderSideOnlyEverSeesWholeFramesInOrder)
{
    constexpr size_t vertices = 1002;
    SpectrumHandOver handOver (vertices);
    std::atomic<bool> done { false };

    std::thread timer ([&]
    {
        std::vector<EQHistoryData> in (vertices), out (vertices);
        for (int frame = 1; frame <= 3000; ++frame)
        {
            // Each frame holds one value throughout, the output its negative.
            for (size_t i = 0; i < vertices; ++i)
            {
                in[i] = { (float) i, (float) frame };
                out[i] = { (float) i, (float) -frame };
            }
            handOver.publish (in, out);
        }
        done = true;
    });

    std::vector<SpectrumHandOver::Vertex> in, out;
    float last = 0.0f;
    bool whole = true, ordered = true;
    int takes = 0;
    while (! done.load() || takes == 0)
    {
        const auto serial = handOver.take (in, out);
        ++takes;
        if (serial == 0)
            continue;
        const float value = in[0].amplitude;
        for (size_t i = 0; i < vertices; ++i)
            whole = whole && in[i].amplitude == value && out[i].amplitude == -value && in[i].frequency == (float) i;
        ordered = ordered && value >= last;
        last = value;
    }
    timer.join();
    handOver.take (in, out);
    EXPECT_TRUE (whole);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (in[vertices - 1].amplitude, 3000.0f);
}

TEST (SpectrumHandOverConcurrent, ShorterFramesLeaveTheRestAsItWas)
{
    SpectrumHandOver handOver (4);
    handOver.publish ({ { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } }, { { 1, 5 }, { 2, 6 }, { 3, 7 }, { 4, 8 } });
    handOver.publish ({ { 1, 9 } }, {});
    std::vector<SpectrumHandOver::Vertex> in, out;
    EXPECT_EQ (handOver.take (in, out), 2u);
    ASSERT_EQ (in.size(), 4u);
    EXPECT_EQ (in[0].amplitude, 9.0f);
    EXPECT_EQ (in[1].amplitude, 2.0f);
    EXPECT_EQ (out[3].amplitude, 8.0f);
}
