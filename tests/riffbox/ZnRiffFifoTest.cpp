#include "riffbox/ZnRiffFifo.h"

#include <gtest/gtest.h>

#include <thread>

// Two writers (the editor and a host state restore) post while the audio
// thread reads: every snapshot read is whole, and the newest post arrives.
TEST (ZnRiffFifo, ConcurrentWritersAndOneReader)
{
    ZnRiffFifo fifo;
    std::atomic<bool> writing { true };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
    {
        std::shared_ptr<const ZnRiff> playing;
        while (writing.load())
        {
            if (auto newest = fifo.takeNewest())
                playing = std::move (newest);
            if (playing != nullptr && (int) playing->stringNotes[0].size() != playing->rating)
                torn.fetch_add (1);
        }
    });

    auto write = [&fifo] (int from)
    {
        for (int i = 0; i < 2000; ++i)
        {
            ZnRiff riff;
            riff.rating = (from + i) % 7;
            riff.stringNotes[0].resize ((size_t) riff.rating);
            fifo.post (riff);
        }
    };
    std::thread editor (write, 0);
    std::thread host (write, 3);
    editor.join();
    host.join();
    writing.store (false);
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    while (fifo.takeNewest() != nullptr) {}
    ZnRiff last;
    last.rating = 42;
    EXPECT_TRUE (fifo.post (last));
    EXPECT_EQ (fifo.takeNewest()->rating, 42);
}
