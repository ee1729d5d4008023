// Converting tab measures into the edited riff (4/4 riff at 1/16: D = 240 tab
// ticks per step, 16 steps per measure).
#include "TabPlayerFixture.h"
#include "TabTestSupport.h"

#include "riffbox/XRDRiffbox.h"

using namespace tabplay;

namespace
{
// Members are built in the order they are declared: the engine in `f` first, then the riff and the
// riffbox, and last the player, which takes the riffbox's address. Moving `player` above them
// would hand it an object that is not yet built. The tests use this player, not the one inside
// `f`.
struct RiffFixture
{
    RiffFixture() : riffbox (f.engine, openNotes), player (f.engine, *f.engine.list, &riffbox)
    {
        riff.timeSignature = 2;   // 4/4
        riff.quantize = 2;        // 1/16
        riff.name = "Edited";
        // The riff is given a note before any conversion. No expected result below includes it, so
        // notes left over from before would show up as a failure.
        riff.stringNotes[0].push_back ({});
        riffbox.setEditedRiff (&riff);
        riffbox.retime (true, 120.0);
        riffbox.riffInital (false);
    }

    // The song is set directly instead of through install, so the track has to be selected before
    // the jump can find a beat. `measure` is the first one converted. A failed ASSERT leaves this
    // helper without converting, but the calling test goes on.
    void convertFrom (std::unique_ptr<ZnTabSong> s, int measure)
    {
        player.song = std::move (s);
        player.selectTrack (0);
        ASSERT_TRUE (player.jumpToBeat (measure, 0));
        player.convertMeasuresToRiff();
    }

    std::vector<std::pair<int, int>> spans (int lane) const
    {
        // Ends are inclusive: a quarter at the start is { 0, 3 }, not { 0, 4 }.
        std::vector<std::pair<int, int>> found;
        for (const auto& n : *riff.listForLane (lane))
            found.push_back ({ n.begin, n.end });
        return found;
    }

    static constexpr int openNotes[4] = { 40, 45, 50, 55 };
    PlayerFixture f;
    ZnRiff riff;
    XRDRiffbox riffbox;
    ZnTabPlayer player;
};

ZnTabNote tiedNote (int string, int fret)
{
    auto n = note (string, fret);
    n.tied = true;
    return n;
}
} // namespace

TEST (TabRiffConversion, BeatsOnTheStepGrid)
{
    using Spans = std::vector<std::pair<int, int>>;
    struct Case { const char* name; std::vector<ZnTabMeasure> measures; Spans lowestString; };
    // A quarter is 960 ticks, or 4 steps of 240. In the first case the 64th moves the position to
    // 960 + 60 = 1020, which still falls in step 4, so the next quarter covers 4..7. Each measure
    // owns 16 steps whatever its meter: after a 3/4 measure the next starts at 16, and the fifth
    // quarter of 5/4, at step 16, has no room.
    const std::vector<Case> cases = {
        { "a quarter covers steps 0..3, a 64th is dropped",
          { measure ({ beat (4, { note (4, 1) }), beat (64, { note (4, 2) }), beat (4, { note (4, 3) }) }) },
          { { 0, 3 }, { 4, 7 } } },   // the 64th still moves the position by its 60 ticks
        { "3/4 leaves the last quarter empty",
          { measure ({ beat (4, { note (4, 1) }), beat (4, { note (4, 2) }), beat (4, { note (4, 3) }) }, 3, 4),
            measure ({ beat (4, { note (4, 4) }) }) },
          { { 0, 3 }, { 4, 7 }, { 8, 11 }, { 16, 19 } } },
        { "5/4 loses its fifth beat",
          { measure ({ beat (4, { note (4, 1) }), beat (4, { note (4, 2) }), beat (4, { note (4, 3) }),
                       beat (4, { note (4, 4) }), beat (4, { note (4, 5) }) }, 5, 4) },
          { { 0, 3 }, { 4, 7 }, { 8, 11 }, { 12, 15 } } },
        { "a tied quarter extends the end by 4, the tied beat itself is dropped",
          { measure ({ beat (4, { note (4, 1) }), beat (4, { tiedNote (4, 1) }), beat (2) }) }, { { 0, 7 } } },
        { "a rest is dropped", { measure ({ beat (2), beat (2, { note (4, 1) }) }) }, { { 8, 15 } } },
    };
    // A new fixture for each case keeps one conversion's notes and history out of the next. String
    // 4 of the tab lands in lane 0.
    for (const auto& c : cases)
    {
        RiffFixture r;
        r.convertFrom (song (c.measures), 0);
        EXPECT_EQ (r.spans (0), c.lowestString) << c.name;
    }
}

TEST (TabRiffConversion, MeasureCountAndHistory)
{
    struct Case { int measures, from; int converted; };
    // From measure 10 of 80 there are 70 left, but one conversion takes at most 64. From 79 just
    // the last one remains, and a short song is taken whole.
    const Case cases[] = { { 80, 10, 64 }, { 80, 79, 1 }, { 3, 0, 3 } };
    for (const auto& c : cases)
    {
        RiffFixture r;
        std::vector<ZnTabMeasure> measures;
        // Each measure is one whole note, so it fills its 16 steps and gives one span. The fret, m
        // % 20, tells which measure a note came from.
        for (int m = 0; m < c.measures; ++m)
            measures.push_back (measure ({ beat (1, { note (4, m % 20) }) }));
        const int history = r.riffbox.getHistorySize();
        r.convertFrom (song (measures), c.from);
        const auto spans = r.spans (0);
        ASSERT_EQ ((int) spans.size(), c.converted) << c.from;
        // For 64 measures the last span is 16 * 63 = 1008 to 16 * 64 - 1 = 1023, so the measures
        // lie end to end from step 0.
        EXPECT_EQ (spans.back(), std::make_pair (16 * (c.converted - 1), 16 * c.converted - 1));
        EXPECT_EQ (r.riff.stringNotes[0].front().fret, c.from % 20);
        EXPECT_EQ (r.riffbox.getHistorySize(), history + 1);
        EXPECT_TRUE (r.riff.name.endsWith ("*"));
    }
    // Outside the track: the riff is emptied and no history entry is made.
    RiffFixture r;
    r.player.song = song ({ quarters (0) });
    r.player.selectTrack (0);
    // The index is set by hand to get a position outside the one-measure track, which the
    // conversion has to notice by itself.
    r.player.measureIndex = 5;
    const int history = r.riffbox.getHistorySize();
    r.player.convertMeasuresToRiff();
    EXPECT_TRUE (r.riff.hasNoNotes());
    EXPECT_EQ (r.riffbox.getHistorySize(), history);
}

TEST (TabRiffConversion, NoteFields)
{
    auto dead = [] (int string)
    {
        auto n = note (string, 0, 79);
        n.effect.deadNote = true;
        return n;
    };
    // Two dead notes in one beat give a single FX note, and the expected values are those of
    // string 3, the first in the list. The beat's slap effect picks the articulation; the plain
    // dead note after it gets 0.
    auto slapped = beat (4, { dead (3), dead (2) });
    slapped.effect.slapping = true;
    auto plainDead = beat (4, { dead (1) });
    auto bent = note (1, 7, 127);
    bent.effect.bend = true;
    bent.effect.bendType = 1;
    bent.effect.vibrato = true;
    auto hammered = note (2, 5, 63);
    hammered.effect.hammer = true;
    hammered.effect.harmonic = true;
    RiffFixture r;
    r.convertFrom (song ({ measure ({ slapped, plainDead, beat (4, { bent, hammered }) }) }), 0);

    ASSERT_EQ (r.riff.fxNotes.size(), 2u);   // one per beat
    const auto& slapFx = r.riff.fxNotes.front();
    EXPECT_EQ (slapFx.kind, ZnRiffNote::fxNote);
    EXPECT_EQ (slapFx.articulation, 6);      // FX note 92 of string 3
    EXPECT_EQ (slapFx.velocity, 80);
    EXPECT_EQ (slapFx.string, 4);
    EXPECT_EQ (std::make_pair (slapFx.begin, slapFx.end), std::make_pair (0, 3));
    EXPECT_EQ (r.riff.fxNotes.back().articulation, 0);   // neither slap nor pop: "Hit Top(mute)"

    // Tab string 1 is the highest and lands in list 3, string 2 in list 2: the index is 4 minus
    // the string number.
    ASSERT_EQ (r.riff.stringNotes[3].size(), 1u);
    const auto& high = r.riff.stringNotes[3].front();
    EXPECT_EQ (high.velocity, 125);
    EXPECT_EQ (high.offVelocity, 64);
    EXPECT_EQ (high.fret, 7);
    // The harmonic is set on the other note, `hammered`. The articulation is chosen for the beat
    // as a whole, so the bent note gets it as well.
    EXPECT_EQ (high.articulation, 1);   // the beat holds a harmonic: "NH"
    EXPECT_EQ (high.bendType, 1);
    EXPECT_EQ (high.bendPointCount, 2);
    EXPECT_EQ (high.vibratoType, 2);
    ASSERT_EQ (r.riff.stringNotes[2].size(), 1u);
    EXPECT_EQ (r.riff.stringNotes[2].front().legato, 2);
    // Velocities are mapped, not copied: 63 becomes 60 here, 127 became 125 and the dead notes' 79
    // became 80.
    EXPECT_EQ (r.riff.stringNotes[2].front().velocity, 60);
    // Two quarters come before this beat, so it starts at step 2 * 4 = 8.
    EXPECT_EQ (r.riff.stringNotes[2].front().begin, 8);
}

TEST (TabRiffConversion, DemoMeasure)
{
    TAB_REQUIRE_DATA();
    RiffFixture r;
    ASSERT_TRUE (r.player.load (tabtest::dataDir().getChildFile ("Demo v5.gp5").getFullPathName()));
    ASSERT_TRUE (r.player.jumpToBeat (0, 0));
    r.player.convertMeasuresToRiff();
    // The demo's bass opens with eighth notes at pitch 36: two steps each.
    const auto track = r.player.getTrack();
    int found = 0;
    for (int lane = 0; lane < 4; ++lane)
        for (const auto& n : r.riff.stringNotes[lane])
            if (n.begin == 0)
            {
                ++found;
                EXPECT_EQ (n.end, 1);
                // The track lists its strings from the highest, the riff's lanes from the lowest,
                // hence 3 - lane. Open string plus fret gives the pitch whichever string the note
                // was written on.
                EXPECT_EQ (track->strings[(size_t) (3 - lane)].value + n.fret, 36);
            }
    // Exactly one lane may hold a note at step 0; without this check the loop would also pass on
    // an empty riff.
    EXPECT_EQ (found, 1);
    // Setting up the fixture leaves one history entry, and the conversion adds the second.
    EXPECT_EQ (r.riffbox.getHistorySize(), 2);
}
