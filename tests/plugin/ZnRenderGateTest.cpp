// The render gate between the audio thread and the threads that swap what it
// renders.
#include "plugin/ZnRenderGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (ZnRenderGate, ClosuresNestAndEveryRefusedBlockIsCounted)
{
    ZnRenderGate gate;
    {
        const ZnRenderGate::Entry entry (gate);
        EXPECT_TRUE (entry.isOpen());
    }
    gate.close();
    gate.close();
    EXPECT_FALSE (ZnRenderGate::Entry (gate).isOpen());
    gate.open();
    EXPECT_FALSE (ZnRenderGate::Entry (gate).isOpen()) << "one closure is still held";
    gate.open();
    EXPECT_TRUE (ZnRenderGate::Entry (gate).isOpen());
    EXPECT_EQ (gate.silencedBlocks(), 2);
    EXPECT_FALSE (gate.isClosed());
}

TEST (ZnRenderGate, CloseFromInsideABlockOnTheAudioThreadDoesNotWaitForItself)
{
    ZnRenderGate gate;
    const ZnRenderGate::Entry entry (gate);
    ASSERT_TRUE (entry.isOpen());
    gate.close();   // would never return if it waited for this block
    EXPECT_TRUE (gate.isClosed());
    gate.open();
}

// Offline, a closure that is never given back costs the render one wait of
// the limit, not one per block; each further closure gets its own wait.
TEST (ZnRenderGate, AnOfflineBlockWaitsAtMostTheLimitOncePerClosure)
{
    constexpr std::chrono::milliseconds limit { 20 };
    ZnRenderGate gate;
    gate.close();
    EXPECT_FALSE (gate.enterWaiting (limit));
    EXPECT_EQ (gate.waitedBlocks(), 1);
    EXPECT_EQ (gate.silencedBlocks(), 1);
    EXPECT_FALSE (gate.enterWaiting (limit));
    EXPECT_EQ (gate.waitedBlocks(), 1) << "the closure that ran out the wait is not waited for again";
    EXPECT_EQ (gate.silencedBlocks(), 2);
    gate.close();
    EXPECT_FALSE (gate.enterWaiting (limit));
    EXPECT_EQ (gate.waitedBlocks(), 2) << "a closure taken since has a wait of its own";
    gate.open();
    gate.open();
    ASSERT_TRUE (gate.enterWaiting (limit));
    gate.leave();
    EXPECT_EQ (gate.waitedBlocks(), 2) << "an open gate is entered at once";
}

// An offline block waits for another thread's closure outside the gate: a
// closure taken while it waits (nested in the first) does not wait for it,
// and the block enters once the last one is given back, after everything
// the closers wrote.
TEST (ZnRenderGateConcurrent, AnOfflineBlockWaitsOutsideTheGateForClosuresOnOtherThreads)
{
    ZnRenderGate gate;
    std::atomic<bool> closed { false };
    int rebuilt = 0;   // plain data: the gate orders the two threads' writes

    std::thread closer ([&]
    {
        gate.close();
        closed = true;
        while (gate.waitedBlocks() + gate.silencedBlocks() == 0)
            std::this_thread::yield();
        gate.close();   // would wait for the block if it waited inside
        rebuilt = 1;
        gate.open();
        rebuilt = 2;
        gate.open();
    });

    while (! closed.load())
        std::this_thread::yield();
    {
        const ZnRenderGate::Entry entry (gate, true);
        EXPECT_TRUE (entry.isOpen());
        EXPECT_EQ (rebuilt, 2);
    }
    closer.join();
    EXPECT_EQ (gate.waitedBlocks(), 1);
    EXPECT_EQ (gate.silencedBlocks(), 0);
}

TEST (ZnRenderGateConcurrent, CloseReturnsOnlyAfterTheBlockInsideHasLeftAndOpensOnAnotherThread)
{
    ZnRenderGate gate;
    std::atomic<bool> inside { false }, finished { false }, closing { false };
    int touchedByBlock = 0;   // plain data: the gate orders the two threads' writes

    std::thread audio ([&]
    {
        const ZnRenderGate::Entry entry (gate);
        ASSERT_TRUE (entry.isOpen());
        inside = true;
        while (! closing.load())
            std::this_thread::yield();
        touchedByBlock = 1;
        finished = true;
    });

    while (! inside.load())
        std::this_thread::yield();
    closing = true;
    gate.close();
    EXPECT_TRUE (finished.load()) << "close() returned while a block was still inside";
    EXPECT_EQ (touchedByBlock, 1);
    touchedByBlock = 2;
    audio.join();

    // A closure taken here and given back by another thread opens the gate.
    std::thread opener ([&] { gate.open(); });
    opener.join();
    const ZnRenderGate::Entry next (gate);
    EXPECT_TRUE (next.isOpen());
    EXPECT_EQ (touchedByBlock, 2);
}
