// The lock-free queue many threads push to and one pops from: bounded, with a
// reserve for urgent values, and every producer's values coming out once each
// in the order that producer pushed them while all of them race.
#include "foundation/ZnMultiProducerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (ZnMultiProducerQueue, FillsToItsLimitKeepsTheReserveForUrgentValuesAndWrapsAround)
{
    // Room for 8 values. With a reserve of 3, ordinary pushes stop at 8 - 3 = 5, and three urgent
    // ones then fill the rest.
    ZnMultiProducerQueue<int, 8> queue;
    int out = 0;
    EXPECT_FALSE (queue.pop (out)) << "empty";
    for (int lap = 0; lap < 3; ++lap)   // the positions run past the capacity
    {
        SCOPED_TRACE (lap);
        // Serves as both the value and the count: the loop ends at the first refusal, so the
        // values 0 to 4 are in the queue and pushed is 5.
        int pushed = 0;
        while (queue.push (pushed, false, 3))
            ++pushed;
        EXPECT_EQ (pushed, 5) << "ordinary values leave the reserve free";
        EXPECT_TRUE (queue.push (100, true, 3));
        EXPECT_TRUE (queue.push (101, true, 3));
        EXPECT_TRUE (queue.push (102, true, 3));
        EXPECT_FALSE (queue.push (103, true, 3)) << "full";
        EXPECT_EQ (queue.size(), 8u);
        for (const int expected : { 0, 1, 2, 3, 4, 100, 101, 102 })
        {
            ASSERT_TRUE (queue.pop (out));
            EXPECT_EQ (out, expected);
        }
        EXPECT_FALSE (queue.pop (out));
        EXPECT_TRUE (queue.empty());
    }
}

TEST (ZnMultiProducerQueueConcurrent, RacingProducersEachArriveOnceInTheirOwnOrder)
{
    // A value carries its producer and its place in that producer's order: 40005 is 2 * 20000 + 5,
    // so producer 2 and place 5.
    constexpr int producers = 4, perProducer = 20000;
    ZnMultiProducerQueue<int, 64> queue;
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&queue, &finished, p]
        {
            for (int i = 0; i < perProducer; ++i)
                while (! queue.push (p * perProducer + i))
                    std::this_thread::yield();
            ++finished;
        });

    std::vector<int> next (producers, 0);
    int received = 0, outOfOrder = 0;
    for (;;)
    {
        int value = 0;
        if (queue.pop (value))
        {
            const int p = value / perProducer;
            // The expected place advances even on a mismatch. Mismatches are counted instead of
            // asserted, since leaving the test here would destroy threads not yet joined and end
            // the process.
            if (value % perProducer != next[(size_t) p]++)
                ++outOfOrder;
            ++received;
            continue;
        }
        // The order matters: a producer counts itself finished after its last push, so once all
        // have finished, an empty queue stays empty. Asking for emptiness first could miss values
        // pushed between the two checks.
        if (finished.load() == producers && queue.empty())
            break;
        std::this_thread::yield();
    }
    // Joining has to wait until the queue is drained, because producers blocked on 64 full places
    // would never end.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (received, producers * perProducer);
    EXPECT_EQ (outOfOrder, 0);
    for (int p = 0; p < producers; ++p)
        EXPECT_EQ (next[(size_t) p], perProducer) << "producer " << p;
}
