// The render gate between the audio thread and the threads that swap what it
// renders.
#include "plugin/ZnRenderGate.h"

#include <gtest/gtest.h>

#include <atomic>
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
