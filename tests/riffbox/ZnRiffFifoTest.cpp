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

// The reader drops each snapshot by taking a newer one; the snapshot it
// dropped must still be alive then (the audio thread never frees a riff) and
// is freed by a later post on the writing side.
TEST (ZnRiffFifo, ReplacedSnapshotsAreFreedByTheWriterNotTheReader)
{
    ZnRiffFifo fifo;
    ZnRiff riff;
    std::shared_ptr<const ZnRiff> playing;
    std::vector<std::weak_ptr<const ZnRiff>> dropped;

    for (int i = 0; i < 6; ++i)
    {
        riff.rating = i;
        ASSERT_TRUE (fifo.post (riff));
        auto newest = fifo.takeNewest();
        ASSERT_NE (newest, nullptr);
        EXPECT_EQ (newest->rating, i);
        if (playing != nullptr)
            dropped.emplace_back (playing);
        playing = std::move (newest);
        if (! dropped.empty())
            EXPECT_FALSE (dropped.back().expired()) << i;
    }
    fifo.takeNewest();   // acknowledges the snapshot still playing
    ASSERT_TRUE (fifo.post (riff));
    for (size_t i = 0; i < dropped.size(); ++i)
        EXPECT_TRUE (dropped[i].expired()) << i;
    EXPECT_EQ (playing->rating, 5);
}
