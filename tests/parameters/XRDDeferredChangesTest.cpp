#include "parameters/XRDDeferredChanges.h"

#include <gtest/gtest.h>

#include <atomic>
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

TEST (AudioThreads, AThreadCountsForTheInstancesItRendersUntilForgotten)
{
    XRDAudioThreads a, b;
    a.enter();
    EXPECT_TRUE (a.isAudioThread());
    EXPECT_FALSE (b.isAudioThread()) << "another instance's audio thread";

    bool otherForA = true, otherForB = false;
    std::thread ([&]
    {
        otherForA = a.isAudioThread();
        b.enter();
        otherForB = b.isAudioThread();
    }).join();
    EXPECT_FALSE (otherForA);
    EXPECT_TRUE (otherForB);
    EXPECT_FALSE (b.isAudioThread());

    // A worker pool: several threads render one instance in turn.
    std::thread ([&a] { a.enter(); }).join();
    EXPECT_TRUE (a.isAudioThread());

    a.leave();
    EXPECT_FALSE (a.isAudioThread());
    a.enter();
    a.forget();
    EXPECT_FALSE (a.isAudioThread());
}

TEST (AudioThreads, ANewThreadIsNeverTakenForOneThatEnded)
{
    // The system reuses the ids (and stacks) of ended threads: a host's new
    // worker must not inherit the mark of an audio thread that ended.
    XRDAudioThreads threads;
    for (int i = 0; i < 8; ++i)
    {
        std::thread ([&threads] { threads.enter(); }).join();
        bool counted = true;
        std::thread ([&] { counted = threads.isAudioThread(); }).join();
        EXPECT_FALSE (counted) << i;
    }
}

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** Runs the message loop on this (the message) thread for about ms. */
void runMessageLoop (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

TEST (DeferredChanges, OfflineTheBlockDoesTheWorkAndTheTimerKeepsOnlyItsOwn)
{
    // Id 7 stands for work that suspends audio (the message thread's own).
    std::vector<int> applied;
    XRDDeferredChanges changes ([&applied] (int id, float) { applied.push_back (id); }, [] (int id) { return id == 7; });
    changes.setRenderingOffline (true);
    changes.post (5, 1.0f);
    changes.post (7, 1.0f);
    changes.post (9, 1.0f);
    runMessageLoop (5 * XRDDeferredChanges::drainIntervalMs);
    EXPECT_EQ (applied, std::vector<int> { 7 }) << "offline, the timer leaves the block's work";

    EXPECT_EQ (changes.drainForBlock(), 2);
    EXPECT_EQ (applied, (std::vector<int> { 7, 5, 9 }));
    changes.post (7, 2.0f);
    EXPECT_EQ (changes.drainForBlock(), 0) << "never the message thread's own work";
    EXPECT_TRUE (changes.hasPending());

    // Back in real time the timer does everything again.
    applied.clear();
    changes.setRenderingOffline (false);
    changes.post (5, 2.0f);
    runMessageLoop (5 * XRDDeferredChanges::drainIntervalMs);
    EXPECT_EQ (applied, (std::vector<int> { 5, 7 }));
    EXPECT_FALSE (changes.hasPending());
}

// A restore gathers its work: what its thread would do at once waits in the
// slots (the last value of each id), the timer and other drains leave it
// alone meanwhile, and the end carries it out once on the restoring thread.
TEST (DeferredChangesConcurrent, AGatheringThreadLeavesItsWorkForItsOwnEnd)
{
    std::vector<std::pair<int, float>> applied;
    std::atomic<bool> appliedOnRestorer { true };
    std::thread::id restorerId;
    XRDDeferredChanges changes ([&] (int id, float v)
    {
        applied.push_back ({ id, v });
        appliedOnRestorer = appliedOnRestorer && std::this_thread::get_id() == restorerId;
    }, [] (int id) { return id == 7; });

    std::atomic<int> step { 0 };
    const auto waitFor = [&step] (int s) { while (step.load() < s) std::this_thread::yield(); };
    int ranAtEnd = -1;
    bool nestedIsOutermost = true, secondThreadGathers = true;
    std::thread restorer ([&]
    {
        EXPECT_TRUE (changes.beginGathering());
        nestedIsOutermost = changes.beginGathering();
        for (int i = 0; i < 1000; ++i)
        {
            changes.runNow (5, (float) i);
            changes.runNow (7, (float) -i);
        }
        EXPECT_EQ (changes.endGathering(), 0) << "a nested end carries out nothing";
        step = 1;
        waitFor (2);
        ranAtEnd = changes.endGathering();
    });
    restorerId = restorer.get_id();
    waitFor (1);
    std::thread ([&] { secondThreadGathers = changes.beginGathering(); }).join();
    EXPECT_EQ (changes.drain(), 0);
    EXPECT_EQ (changes.drainForBlock(), 0);
    runMessageLoop (3 * XRDDeferredChanges::drainIntervalMs);
    EXPECT_TRUE (applied.empty()) << "nothing runs before the restore ends";
    step = 2;
    restorer.join();

    EXPECT_FALSE (nestedIsOutermost);
    EXPECT_FALSE (secondThreadGathers);
    EXPECT_EQ (ranAtEnd, 2);
    EXPECT_EQ (applied, (std::vector<std::pair<int, float>> { { 5, 999.0f }, { 7, -999.0f } }));
    EXPECT_TRUE (appliedOnRestorer.load());
    changes.runNow (5, 1.0f);
    EXPECT_EQ (applied.back(), (std::pair<int, float> { 5, 1.0f })) << "after the end, work runs at once again";
}
