// The tab page's reading of the tab player while an audio thread renders
// blocks that play the tab and a loading thread installs songs and jumps:
// the reader's song stays whole and every beat it follows is in it.
#include "TabPlayerFixture.h"

#include "tests/plugin/ProcessorFixture.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "tab/ZnTabPlayerReader.h"

#include <atomic>
#include <thread>

using namespace tabplay;

namespace
{
/** A song of `measures` measures of four quarter notes (measure 1 without
    beats), beats 30 px apart, titled by its measure count. */
std::unique_ptr<ZnTabSong> numbered (int measures)
{
    std::vector<ZnTabMeasure> list;
    for (int m = 0; m < measures; ++m)
        list.push_back (m == 1 ? measure ({}) : quarters (m));
    auto s = song (std::move (list));
    s->title = "t" + juce::String (measures);
    int x = 0;
    for (auto& m : s->tracks[0].measures)
    {
        m.x = x;
        x += 20;
        for (auto& b : m.beats)
        {
            b.x = x;
            x += 30;
        }
    }
    s->tracks[0].width = x + 8;
    return s;
}

ZnCtrlMsg transport (int code, int measure = -1, int beat = -1)
{
    ZnCtrlMsg m;
    m.type = code;
    m.ext.expression.measure = measure;
    m.ext.expression.beat = beat;
    return m;
}
/** The audio thread: renders blocks of 256 frames until done, counting them. */
template <typename Processor>
std::thread renderBlocks (Processor& processor, std::atomic<bool>& done, std::atomic<int>& blocks)
{
    return std::thread ([&processor, &done, &blocks]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! done.load())
        {
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });
}
} // namespace

TEST (TabPlayerReaderConcurrent, FollowingWhileBlocksPlayAndAnotherThreadLoadsAndJumps)
{
    auto p = processor_test::makeReady();
    auto& player = p->ctrlModule.getPlayers()->tabPlayer;
    ASSERT_TRUE (player.install (numbered (3), 0, "Start.gp5"));
    p->controller.postCtrlMsg (transport (18));

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio = renderBlocks (*p, done, blocks);

    std::thread loader ([&]
    {
        for (int k = 0; k < 40; ++k)
        {
            const int measures = 3 + k % 4;
            EXPECT_TRUE (player.install (numbered (measures), 0, "Song.gp5")) << k;
            p->controller.postCtrlMsg (transport (18));                 // the install stopped play
            p->controller.postCtrlMsg (transport (20, measures - 1, k % 4));
            player.jumpToBeat (0, k % 4);
            if (k % 5 == 0)
                player.restorePosition (player.getReloadMark());
            const int seen = blocks.load();
            while (blocks.load() < seen + 2 && ! done.load())
                std::this_thread::yield();
        }
    });

    // The message side: the view's reading, as each follow step does it.
    ZnTabPlayerReader reader (player);
    int followed = 0, retaken = 0;
    for (int k = 0; k < 4000 && followed < 200; ++k)
    {
        if (reader.refresh())
            ++retaken;
        if (const auto* beat = reader.followCursor())
        {
            ++followed;
            ASSERT_NE (reader.getTrack(), nullptr);
            EXPECT_LT (beat->x, reader.getTrack()->width);
            EXPECT_EQ (beat->voices[0].notes.size(), 1u);
        }
        if (auto shared = player.shareSong())
            EXPECT_TRUE (shared->title.startsWith ("t"));
        const auto mark = player.getReloadMark();
        EXPECT_GE (mark.track, 0);
        std::this_thread::yield();
    }
    loader.join();
    done = true;
    audio.join();

    EXPECT_GT (followed, 0);
    EXPECT_GT (retaken, 0);
    // The last song is installed and read whole.
    reader.refresh();
    ASSERT_NE (reader.getSong(), nullptr);
    EXPECT_EQ (reader.getSong(), player.getSong().get());
    EXPECT_EQ (reader.getSong()->title, "t" + juce::String (3 + 39 % 4));
}

// Songs of two tracks (the second a copy with one measure fewer, so each
// track tells which of the two it is) installed with either selected while
// the selection also changes from another thread: every record a reader
// takes pairs a track with the song it lies in, and a song a reader keeps
// across later installs stays whole until the reader lets go of it.
TEST (TabPlayerReaderConcurrent, SongAndTrackAreTakenTogetherAndKeptThroughLaterInstalls)
{
    auto p = processor_test::makeReady();
    auto& player = p->ctrlModule.getPlayers()->tabPlayer;
    auto twoTracks = [] (int measures)
    {
        auto s = numbered (measures);
        s->tracks.push_back (s->tracks[0]);
        s->tracks[1].measures.pop_back();
        return s;
    };
    ASSERT_TRUE (player.install (twoTracks (3), 0, "Start.gp5"));

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio = renderBlocks (*p, done, blocks);
    std::thread loader ([&]
    {
        for (int k = 0; k < 60; ++k)
        {
            EXPECT_TRUE (player.install (twoTracks (3 + k % 5), k % 2, "Song.gp5")) << k;
            player.selectTrack ((k + 1) % 2);
            const int seen = blocks.load();   // the next blocks apply both
            while (blocks.load() < seen + 2)
                std::this_thread::yield();
        }
    });

    auto measuresOf = [] (const ZnTabSong& s) { return s.title.substring (1).getIntValue(); };
    std::vector<ZnTabPlayer::Shown> kept;   // the reader's older takes, read again later
    for (int taken = 1; taken <= 3000; ++taken)
    {
        auto shown = player.shareShown();
        if (shown.song == nullptr)
            continue;
        ASSERT_GE (shown.trackIndex, 0);
        ASSERT_LT (shown.trackIndex, (int) shown.song->tracks.size());
        ASSERT_EQ (shown.track, &shown.song->tracks[(size_t) shown.trackIndex]) << "a track of another song";
        if (taken % 50 == 0)
            kept.push_back (std::move (shown));
        for (const auto& old : kept)
            EXPECT_EQ ((int) old.track->measures.size(), measuresOf (*old.song) - old.trackIndex);
        if (kept.size() > 4)
            kept.erase (kept.begin());
        std::this_thread::yield();
    }
    loader.join();
    done = true;
    audio.join();

    const auto last = player.shareShown();
    ASSERT_NE (last.song, nullptr);
    EXPECT_EQ (measuresOf (*last.song), 3 + 59 % 5);
    EXPECT_EQ (last.track, &last.song->tracks[(size_t) last.trackIndex]);
}
