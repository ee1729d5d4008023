// The delayed parts of a beat: shortened notes, grace notes, slides, trills,
// tremolo picking and bends. 120 bpm at 44.1 kHz: a quarter is 22050 frames,
// and the first beat fires on frame 1.
#include "TabPlayerFixture.h"

#include <climits>

using namespace tabplay;

namespace
{
constexpr double quarter = 22050.0;

// Each recorded call begins with its frame number; stol reads those digits and stops at the first
// space.
long frameOf (const std::string& call) { return std::stol (call); }

// The call must contain a " v" field: the search lands on the space, + 2 steps past "v", and stoi
// reads up to the next space. "1 ctrl t0 s0 f5 v80 a20" gives 80.
int velocityOf (const std::string& call) { return std::stoi (call.substr (call.find (" v") + 2)); }

// Plays the beats as the only measure of a song at the default tempo of 120. The added whole note
// is on string 1 at fret 0, apart from the string 4 notes under test, so searches for the tested
// frets do not pick it up.
void play (PlayerFixture& f, std::vector<ZnTabBeat> beats, long frames)
{
    beats.push_back (beat (1, { note (1, 0) }));   // something after, so the song does not end
    f.install (song ({ measure (std::move (beats)) }));
    f.start();
    f.engine.run (frames);
}
} // namespace

// The song runs at 60 against a host at 120, so the two sync settings would differ if the note's
// end followed tab time. With sync off a tab quarter lasts 44100 frames, and half of it would end
// the note near 22051. Both settings must give half a host quarter instead: 1 + 0.5 * 22050 =
// 11026.
TEST (TabModules, ShortenedNoteEndsInHostQuarters)
{
    for (bool sync : { true, false })
    {
        PlayerFixture f;
        f.engine.setParameterFromAudio (40, sync ? 1.0f : -1.0f);
        f.engine.setParameterFromAudio (45, 50.0f);
        auto s = song ({ measure ({ beat (4, { note (4, 5) }), beat (1, { note (1, 0) }) }) }, 60);
        f.install (std::move (s));
        f.start();
        // Long enough to show an end at 22051 as well, so a wrong length fails on the frame
        // comparison and not on an empty list.
        f.engine.run (30000);
        const auto offs = f.engine.callsWith ("ctrl t1 s0 f5");
        ASSERT_FALSE (offs.empty()) << sync;
        EXPECT_NEAR ((double) frameOf (offs[0]), 1 + 0.5 * quarter, 1.0) << "sync " << sync;
    }
}

TEST (TabModules, GraceNotes)
{
    // delay is in quarters and is how long the grace note holds back the main note: duration 3
    // gives 0.25, or about 5512 frames, and each step down halves it. The transition decides the
    // articulation the main note is then struck with: 20 for transition 3, 75 for transition 1.
    struct Case { int duration, transition; double delay; int articulation; };
    const Case cases[] = { { 3, 3, 0.25, 20 }, { 2, 3, 0.125, 20 }, { 1, 1, 0.0625, 75 } };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto main = note (4, 7);
        main.effect.grace = true;
        main.effect.graceFret = 5;
        main.effect.graceVelocity = 79;
        main.effect.graceDuration = c.duration;
        main.effect.graceTransition = c.transition;
        play (f, { beat (4, { main }) }, 20000);
        // The stored grace velocity of 79 is expected as 80 in the call. The grace note takes the
        // beat's own frame, and the main note is the one that moves.
        const auto grace = f.engine.callsWith ("ctrl t0 s0 f5 v80");
        ASSERT_EQ (grace.size(), 1u);
        EXPECT_EQ (frameOf (grace[0]), 1);
        // Exactly one strike of fret 7 may match, at the delayed frame.
        const auto ons = f.engine.callsWith ("ctrl t0 s0 f7 v95 a" + std::to_string (c.articulation));
        ASSERT_EQ (ons.size(), 1u) << c.duration;
        EXPECT_NEAR ((double) frameOf (ons[0]), 1 + c.delay * quarter, 1.0) << c.duration;
    }
}

TEST (TabModules, SlidesOutAndIn)
{
    // firstAt and secondAt are in host quarters from the beat's start. The first two rows differ
    // only in beat length and expect the same times, so the outward slide upwards is not scaled by
    // the beat: fret 9 is struck at 0.6 (frame 13231) and ended at 0.7 (frame 15436). The slide
    // downwards does scale, falling at a quarter of the whole note's four quarters. A null second
    // means that no further call is checked.
    struct Case { const char* name; int slideType; int value; const char* first; double firstAt; const char* second;
                  double secondAt; };
    const Case cases[] = {
        { "out upwards, half note", 3, 2, "ctrl t0 s0 f9 v95 a75", 0.6, "ctrl t1 s0 f9", 0.7 },
        { "out upwards, quarter", 3, 4, "ctrl t0 s0 f9 v95 a75", 0.6, "ctrl t1 s0 f9", 0.7 },
        { "in from above", 5, 4, "ctrl t0 s0 f9 v95 a-1", 0.0, "ctrl t0 s0 f5 v95 a49", 0.1 },
        { "out downwards", 2, 1, "midi 90 n27 v95", 0.25 * 4, nullptr, 0.0 },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto n = note (4, 5);
        n.effect.slide = true;
        n.effect.slideType = c.slideType;
        // A whole note lasts 88200 frames, so this run covers the longest case.
        play (f, { beat (c.value, { n }) }, 100000);
        const auto first = f.engine.callsWith (c.first);
        ASSERT_EQ (first.size(), 1u) << c.name;
        EXPECT_NEAR ((double) frameOf (first[0]), 1 + c.firstAt * quarter, 1.0) << c.name;
        if (c.second == nullptr)
            continue;
        const auto second = f.engine.callsWith (c.second);
        ASSERT_FALSE (second.empty()) << c.name;
        EXPECT_NEAR ((double) frameOf (second[0]), 1 + c.secondAt * quarter, 1.0) << c.name;
    }
}

// A trill value of 16 makes each strike a sixteenth, 0.25 quarter or 5512.5 frames, so the four
// strikes checked fall near frames 1, 5513, 11026 and 16538. The first carries the plain
// articulation -1; after that the move up to fret 7 uses 20 and the move back to fret 5 uses 32.
TEST (TabModules, TrillAlternatesUntilTheBeatEnds)
{
    PlayerFixture f;
    auto n = note (4, 5);
    n.effect.trill = true;
    n.effect.trillFret = 7;
    n.effect.trillDuration.value = 16;
    play (f, { beat (4, { n }) }, 40000);
    const auto ons = f.engine.callsWith ("ctrl t0 s0");
    ASSERT_GE (ons.size(), 4u);
    const char* expected[] = { "f5 v95 a-1", "f7 v95 a20", "f5 v95 a32", "f7 v95 a20" };
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NE (ons[k].find (expected[k]), std::string::npos) << ons[k];
        EXPECT_NEAR ((double) frameOf (ons[k]), 1 + 0.25 * (double) k * quarter, 1.0) << k;
    }
    // Removed with its beat: nothing after the next beat; the trill fret ends.
    for (const auto& call : ons)
        EXPECT_LE (frameOf (call), 22052) << call;
    // Frame 40000 lies inside the second beat, which has no delayed parts, so any module still
    // counted here would be left over from the trill.
    EXPECT_EQ (f.player.getModuleCount(), 0);
}

TEST (TabModules, NothingIsSentOffTheNeck)
{
    // A grace note, a trill's other fret and a slide's frets are sent only
    // where capo + fret, summed without overflow, lies in 0..22.
    auto grace = [] (int fret, int graceFret)
    {
        auto n = note (4, fret);
        n.effect.grace = true;
        n.effect.graceFret = graceFret;
        n.effect.graceDuration = 1;
        return n;
    };
    // Sixteenths would give four strikes within the 20000 frames run. The cases below expect just
    // one, so when the other fret is off the neck the returns to the main fret are dropped too.
    auto trill = [] (int fret, int trillFret)
    {
        auto n = note (4, fret);
        n.effect.trill = true;
        n.effect.trillFret = trillFret;
        n.effect.trillDuration.value = 16;
        return n;
    };
    auto slide = [] (int fret, int type)
    {
        auto n = note (4, fret);
        n.effect.slide = true;
        n.effect.slideType = type;
        return n;
    };
    // sent lists the frets struck, in order, with the capo already added. With capo -3, fret 5 is
    // sent as 2 while fret 1 would be -2 and is left out; with capo 1, fret 5 is sent as 6 while
    // INT_MAX + 1 must not wrap into range.
    struct Case { const char* name; ZnTabNote note; int capo; std::vector<int> sent; };
    const Case cases[] = {
        { "grace below the nut", grace (5, 1), -3, { 2 } },
        { "grace with capo + fret overflowing", grace (0, 1), INT_MAX, {} },
        { "grace fret overflowing with the capo", grace (5, INT_MAX), 1, { 6 } },
        { "trill fret below the nut", trill (5, 1), -3, { 2 } },
        { "trill with capo + fret overflowing", trill (0, 1), INT_MAX, {} },
        { "trill fret overflowing with the capo", trill (5, INT_MAX), 1, { 6 } },
        { "slide in from above, below the nut", slide (5, 5), -12, {} },
        { "slide out upwards, below the nut", slide (5, 3), -12, {} },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto s = song ({ measure ({ beat (4, { c.note }), beat (1, { note (1, 0) }) }) });
        s->tracks[0].capo = c.capo;
        f.install (std::move (s));
        f.start();
        f.engine.run (20000);   // within the first beat
        EXPECT_EQ (f.playedFrets(), c.sent) << c.name;
        // Looks at control calls of every type, so a release for a fret that may not be struck
        // fails as well.
        for (const auto& call : f.engine.callsWith (" ctrl t"))
        {
            const int fret = std::stoi (call.substr (call.find (" f") + 2));
            EXPECT_TRUE (fret >= 0 && fret <= 22) << c.name << ": " << call;
        }
    }
}

// A picking value of 32 repeats the note every 0.125 quarter, about 2756 frames. The first strike
// keeps the note's velocity of 95, and the repeats follow a softer, uneven pattern.
TEST (TabModules, TremoloPickingVelocities)
{
    PlayerFixture f;
    auto n = note (4, 5);
    n.effect.tremoloPicking = true;
    n.effect.tremoloPickingDuration.value = 32;
    play (f, { beat (4, { n }) }, 20000);
    const auto ons = f.engine.callsWith ("ctrl t0 s0 f5");
    ASSERT_GE (ons.size(), 6u);
    const int velocities[] = { 95, 60, 50, 40, 50, 30 };
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ (velocityOf (ons[k]), velocities[k]) << k;
        EXPECT_NEAR ((double) frameOf (ons[k]), 1 + 0.125 * (double) k * quarter, 1.0) << k;
    }
}

TEST (TabModules, Bends)
{
    // Point positions run from 0 to 1200 over the beat, so 600 is its middle. Values are divided
    // by 24 for the parameter and limited to 1: 4 becomes 4 / 24, while 40 would be 1.67 and is
    // written as 1. firstWriteAfter is in quarters; a curve that starts at 600 has half the time,
    // hence half the minimum number of writes.
    struct Case { const char* name; std::vector<std::pair<int, int>> points; float last; size_t minWrites;
                  double firstWriteAfter; };
    const Case cases[] = {
        { "up a whole tone", { { 0, 0 }, { 1200, 4 } }, 4.0f / 24.0f, 150, 0.0 },
        { "bend and release", { { 0, 0 }, { 600, 4 }, { 1200, 0 } }, 0.0f, 150, 0.0 },
        { "late first point waits for it", { { 600, 0 }, { 1200, 4 } }, 4.0f / 24.0f, 75, 0.5 },
        { "deeper than the range", { { 0, 0 }, { 1200, 40 } }, 1.0f, 150, 0.0 },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto n = note (4, 5);
        n.effect.bend = true;
        for (auto [position, value] : c.points)
            n.effect.bendPoints.push_back ({ position, value, false });
        // The next beat fires near frame 22051, so this run ends just after its reset.
        play (f, { beat (4, { n }) }, 22100);
        auto writes = f.engine.paramWrites (19);
        // The next beat resets the pitch bend on the frame where the bend ends.
        ASSERT_GE (writes.size(), 2u) << c.name;
        ASSERT_EQ (writes.back().value, 0.0f) << c.name;
        ASSERT_EQ (writes[writes.size() - 2].frame, writes.back().frame) << c.name;
        // Drops the next beat's reset so that the checks below see the bend's own writes. Without
        // this the last value would be 0 in every case.
        writes.pop_back();
        ASSERT_GE (writes.size(), c.minWrites) << c.name;
        EXPECT_FLOAT_EQ (writes.back().value, c.last) << c.name;
        EXPECT_NEAR ((double) writes.back().frame, 1 + quarter, 20.0) << c.name;
        EXPECT_GE ((double) writes.front().frame, c.firstWriteAfter * quarter) << c.name;
        for (const auto& w : writes)
        {
            EXPECT_GE (w.value, -1.0f);
            EXPECT_LE (w.value, 1.0f);
        }
        // The strike itself is marked as bent, in addition to the parameter writes.
        EXPECT_FALSE (f.engine.callsWith ("ctrl t0 s0 f5 v95 a-1 bend").empty()) << c.name;
    }
    // The curve moves slowly first: halfway through 0 -> 4 it is below 2.
    ZnTabBendPoint a { 0, 0, false }, b { 1200, 4, false };
    // interpolate returns parameter units; multiplying by 24 turns them back into the units of the
    // bend points.
    EXPECT_LT (ZnTabBendModule::interpolate (a, b, 600.0) * 24.0f, 2.0f);
    EXPECT_FLOAT_EQ (ZnTabBendModule::interpolate (a, b, 1200.0), 4.0f / 24.0f);
    // Both points share one position, so the span is zero; the result must be the point's value
    // and not a division by that span.
    EXPECT_FLOAT_EQ (ZnTabBendModule::interpolate (a, a, 5.0), 0.0f);
}
