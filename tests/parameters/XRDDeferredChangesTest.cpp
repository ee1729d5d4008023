#include "parameters/XRDDeferredChanges.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

TEST (DeferredChanges, LatestValueOfEachIdOnceInIdOrder)
{
    std::vector<std::pair<int, float>> applied;
    XRDDeferredChanges changes ([&applied] (int id, float v) { applied.push_back ({ id, v }); });
    changes.post (5, 1.0f);
    changes.post (3, 2.0f);
    changes.post (5, 4.0f);
    changes.post (354, 9.0f);   // outside the table: ignored
    changes.post (-1, 9.0f);
    EXPECT_TRUE (changes.hasPending());
    EXPECT_EQ (changes.drain(), 2);
    EXPECT_EQ (applied, (std::vector<std::pair<int, float>> { { 3, 2.0f }, { 5, 4.0f } }));
    EXPECT_FALSE (changes.hasPending());
    EXPECT_EQ (changes.drain(), 0);
}

TEST (DeferredChanges, PostsFromSeveralThreadsAreAllCarriedOut)
{
    std::vector<float> last (XRDDeferredChanges::numSlots, -1.0f);
    XRDDeferredChanges changes ([&last] (int id, float v) { last[(size_t) id] = v; });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&changes, t]
        {
            for (int round = 0; round < 200; ++round)
                for (int id = t; id < XRDDeferredChanges::numSlots; id += 4)
                    changes.post (id, (float) round);
        });
    for (int i = 0; i < 50; ++i)
        changes.drain();   // drains while the writers post
    for (auto& w : writers)
        w.join();
    changes.drain();
    for (int id = 0; id < XRDDeferredChanges::numSlots; ++id)
        ASSERT_EQ (last[(size_t) id], 199.0f) << id;
}

TEST (DeferredChanges, TheRealtimeMarkBelongsToTheThread)
{
    XRDDeferredChanges::markRealtimeThread (true);
    bool other = true;
    std::thread ([&other] { other = XRDDeferredChanges::isRealtimeThread(); }).join();
    EXPECT_TRUE (XRDDeferredChanges::isRealtimeThread());
    EXPECT_FALSE (other);
    XRDDeferredChanges::markRealtimeThread (false);
    EXPECT_FALSE (XRDDeferredChanges::isRealtimeThread());
}
