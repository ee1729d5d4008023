// The histories' hand-over from a view's timer to the render thread: every
// take holds whole rows, all rows at the same step, in order. Standard C++
// only, so that it also runs under ThreadSanitizer.
#include "fxui/RingHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (RingHandOverConcurrent, TheRenderSideSeesWholeRowsAtOneStepInOrder)
{
    constexpr size_t length = 331;
    RingHandOver rings (3, length, 0.0f);
    std::atomic<bool> done { false };

    std::thread timer ([&]
    {
        for (int step = 1; step <= 4000; ++step)
        {
            const float values[] = { (float) step, (float) -step, (float) (2 * step) };
            rings.pushAll (values);
            if (step % 500 == 0)
                rings.fill (1, 0.0f);   // a clear of one row in between
        }
        done = true;
    });

    std::vector<std::vector<float>> rows;
    bool whole = true, together = true, ordered = true;
    float last = 0.0f;
    int takes = 0;
    while (! done.load() || takes == 0)
    {
        rings.take (rows);
        ++takes;
        const float newest = rows[0][length - 1];
        // Row 0 rises by one per step from its start to its end.
        for (size_t i = 1; i < length; ++i)
            whole = whole && (rows[0][i - 1] == 0.0f || rows[0][i] == rows[0][i - 1] + 1.0f);
        together = together && rows[2][length - 1] == 2.0f * newest
                   && (rows[1][length - 1] == -newest || rows[1][length - 1] == 0.0f);
        ordered = ordered && newest >= last;
        last = newest;
    }
    timer.join();
    EXPECT_TRUE (whole);
    EXPECT_TRUE (together);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (rings.newest (0), 4000.0f);
    EXPECT_EQ (rings.newest (1), 0.0f);
}

TEST (RingHandOverConcurrent, PushShiftsTowardsTheStartAndFillClearsOneRow)
{
    RingHandOver rings (2, 4, -61.0f);
    for (float v : { 1.0f, 2.0f, 3.0f })
    {
        const float values[] = { v, -v };
        rings.pushAll (values);
    }
    std::vector<std::vector<float>> rows;
    rings.take (rows);
    EXPECT_EQ (rows[0], (std::vector<float> { -61.0f, 1.0f, 2.0f, 3.0f }));
    EXPECT_EQ (rows[1], (std::vector<float> { -61.0f, -1.0f, -2.0f, -3.0f }));
    rings.fill (0, 0.0f);
    rings.take (rows);
    EXPECT_EQ (rows[0], (std::vector<float> (4, 0.0f)));
    EXPECT_EQ (rows[1][3], -3.0f);
}
