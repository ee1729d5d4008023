// Following the host transport with a scripted play head, at several block
// sizes. 120 bpm at 44.1 kHz, 4/4 host and tab; the song is quarters (4m):
// measure m plays frets 4m .. 4m + 3 on string 4.
#include "TabPlayerFixture.h"

#include "tests/StuckWatch.h"

#include <limits>

using namespace tabplay;

namespace
{
constexpr double quarterFrames = 22050.0;

std::unique_ptr<ZnTabSong> fourMeasures()
{
    return song ({ quarters (0), quarters (4), quarters (8), quarters (12) });
}
} // namespace

class TabHostFollow : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        f.install (fourMeasures());
        f.engine.setParameterFromAudio (338, 1.0f);
    }

    PlayerFixture f;
};

TEST_P (TabHostFollow, StartsOnTheBoundaryItLandsOnOrCrosses)
{
    struct Case { double from; int fret; double framesToBoundary; };
    const Case cases[] = {
        { 8.0, 8, 0.0 },     // bar 3: measure 2, beat 0
        { 7.99, 8, 0.01 },   // within the window before it: starts on the boundary
        { 7.9, 8, 0.1 },     // crossed inside a block
        { 8.9, 9, 0.1 },     // a beat boundary crossed: measure 2, beat 1
        { 0.0, 0, 0.0 },
    };
    for (const auto& c : cases)
    {
        PlayerFixture g;
        g.install (fourMeasures());
        g.engine.setParameterFromAudio (338, 1.0f);
        Host host (g, GetParam());
        host.play (c.from, (int) (3 * quarterFrames / GetParam()) + 1);
        const auto notes = struck (g);
        ASSERT_GE (notes.size(), 3u) << c.from;
        EXPECT_EQ (notes[0].fret, c.fret) << c.from;
        // The first beat fires on the boundary's frame, then every quarter after it.
        const double first = std::max (1.0, c.framesToBoundary * quarterFrames);
        EXPECT_NEAR ((double) notes[0].frame, first, 1.0) << c.from << " block " << GetParam();
        for (size_t k = 1; k < 3; ++k)
        {
            EXPECT_EQ (notes[k].fret, c.fret + (int) k);
            EXPECT_NEAR ((double) notes[k].frame, first + (double) k * quarterFrames, 1.0) << c.from;
        }
        EXPECT_GT (g.engine.list->getParameter (337), 0.5f);
        EXPECT_GT (g.engine.list->getParameter (40), 0.5f);   // following switched sync on
    }
}

TEST_P (TabHostFollow, StoppedHostPositionsWithoutStarting)
{
    struct Case { double position; int measure, beat; };
    const Case cases[] = { { 8.0, 2, 0 }, { 8.5, 0, 0 }, { 9.0, 2, 1 }, { 7.99, 2, 0 }, { -0.01, 0, 0 }, { 40.0, 0, 0 },
                           { 9.99, 2, 2 }, { 11.0, 2, 3 }, { 10.5, 0, 0 } };
    for (const auto& c : cases)
    {
        PlayerFixture g;
        g.install (fourMeasures());
        g.engine.setParameterFromAudio (338, 1.0f);
        Host host (g, GetParam());
        host.block (false, c.position);
        EXPECT_EQ (g.player.measureIndex, c.measure) << c.position;
        EXPECT_EQ (g.player.beatIndex, c.beat) << c.position;
        EXPECT_FALSE (g.player.isOn);
        EXPECT_TRUE (struck (g).empty());
    }
}

TEST_P (TabHostFollow, LoopBackStopsAndRestartsAtTheLoopStart)
{
    Host host (f, GetParam());
    double position = host.play (4.0, (int) (5.5 * quarterFrames / GetParam()));
    const auto before = struck (f).size();
    ASSERT_GE (before, 5u);
    const long loopFrame = f.engine.frame + 1;
    host.play (4.0, (int) (1.5 * quarterFrames / GetParam()));
    const auto notes = struck (f);
    ASSERT_GT (notes.size(), before);
    EXPECT_EQ (notes[before].fret, 4);
    EXPECT_EQ (notes[before].frame, loopFrame);
    (void) position;
}

TEST_P (TabHostFollow, HostStop)
{
    // Following on: the tab stops where it is.
    {
        Host host (f, GetParam());
        host.play (4.0, (int) (2.5 * quarterFrames / GetParam()));
        host.block (false, 6.5);
        EXPECT_FALSE (f.player.isOn);
        EXPECT_LE (f.engine.list->getParameter (337), 0.0f);
        EXPECT_EQ (f.player.lastMeasureIndex, 1);
        EXPECT_FALSE (f.player.positioned);
    }
    // Following off, tab started by hand: the tab stops and returns to its start.
    PlayerFixture g;
    g.install (fourMeasures());
    Host host (g, GetParam());
    host.block (true, 0.0);
    g.start();
    host.play (host.blockSize * g.engine.list->qnIncrement_, (int) (6 * quarterFrames / GetParam()));
    ASSERT_TRUE (g.player.isOn);
    host.block (false, 6.0);
    EXPECT_FALSE (g.player.isOn);
    EXPECT_EQ (g.player.measureIndex, 0);
    EXPECT_EQ (g.player.beatIndex, 0);
    EXPECT_TRUE (g.player.positioned);
    // A tab that was not playing is not moved by the host's stop.
    g.player.jumpToBeat (2, 1);
    host.play (0.5, 2);
    host.block (false, 0.5);
    EXPECT_EQ (g.player.measureIndex, 2);
}

TEST_P (TabHostFollow, NoPlayHeadNeverStarts)
{
    Host host (f, GetParam());
    f.player.jumpToBeat (1, 2);
    for (int k = 0; k < 20; ++k)
        host.block (false, 0.0);
    EXPECT_EQ (f.player.measureIndex, 0);
    EXPECT_EQ (f.player.beatIndex, 0);
    EXPECT_FALSE (f.player.isOn);
    EXPECT_LE (f.engine.list->getParameter (337), 0.0f);
}

TEST_P (TabHostFollow, PositionsFarFromTheTrackEndAtOnce)
{
    // A bar count past 2^53 (below -2^55, about -3.603e16 quarter notes, in
    // 4/4) no longer moves when one is added: a walk from there that counted
    // bars as doubles never reached the track (nor from where the count is
    // infinite).
    // Such positions match no boundary; the tab stays where it is and
    // follows the host from a bar afterwards.
    const StuckWatch watch (60.0, "a position far from the track kept the bar walk going");
    struct Case { double position; int numerator, denominator; bool playing; };
    const Case cases[] = {
        { -3.61e16, 4, 4, false }, { -3.61e16, 4, 4, true }, { -1.0e300, 4, 4, false },
        { -1.0e300, 1, 256, true }, { -1.0e308, 1, std::numeric_limits<int>::max(), false },
    };
    for (const auto& c : cases)
    {
        PlayerFixture g;
        g.install (fourMeasures());
        g.engine.setParameterFromAudio (338, 1.0f);
        g.player.jumpToBeat (1, 2);
        g.engine.list->hostPlaying_ = c.playing;
        g.player.detectPlayback (c.numerator, c.denominator, c.position, GetParam() * g.engine.list->qnIncrement_);
        EXPECT_EQ (g.player.measureIndex, 1) << c.position;
        EXPECT_EQ (g.player.beatIndex, 2) << c.position;
        EXPECT_LE (g.engine.list->getParameter (337), 0.0f) << c.position;
        g.engine.list->hostPlaying_ = false;
        Host host (g, GetParam());
        host.play (8.0, 2);
        EXPECT_GT (g.engine.list->getParameter (337), 0.5f) << c.position;
        const auto notes = struck (g);
        ASSERT_FALSE (notes.empty()) << c.position;
        EXPECT_EQ (notes.front().fret, 8) << c.position;   // measure 2, beat 0
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, TabHostFollow, ::testing::Values (256, 1024, 2048));
