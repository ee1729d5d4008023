/*
 * Runs the riffbox's dice, which fills a riff with random notes, and checks the result both
 * against fixed riffs and against rules that must hold for whatever is drawn. A test builds a
 * fixture for a time signature and measure count, sets the dice options on the box, and then
 * rolls, so options have to be in place before the roll. Rolling rewinds the shared random
 * generator, which makes each result repeatable. The notes are then read straight from the
 * fixture's riff, as text, by measure or as pitches.
 */
#include "RiffboxFixture.h"

#include "riffbox/ZnRiffTiming.h"
#include "foundation/ZnVocabulary.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct DiceFixture : RiffboxFixture
{
    DiceFixture (int signature = 2, int measures = 1)
    {
        riff.timeSignature = signature;
        riff.measures = measures;
        // The base constructor has already timed the box for the riff's default grid, so the new
        // signature and measure count need a second timing.
        retime();
    }

    /** Runs the dice after skipping seedSkip draws of the shared generator. */
    void roll (int seedSkip = 0)
    {
        // Rewinding first makes a seed mean the same in whatever order tests run: roll (3) starts
        // at the fourth draw, even after earlier rolls on the same fixture.
        ZnUtility::resetRandom();
        for (int i = 0; i < seedSkip; ++i)
            ZnUtility::nextRandom();
        box.dice();
    }

    /** "list:begin-end:fret:velocity" of every string note, lists in order. */
    std::string describe() const
    {
        std::string text;
        for (int list = 0; list < 4; ++list)
            for (const auto& n : riff.stringNotes[list])
                text += std::to_string (list) + ":" + std::to_string (n.begin) + "-" + std::to_string (n.end) + ":"
                        + std::to_string (n.fret) + ":" + std::to_string (n.velocity) + " ";
        return text;
    }

    std::vector<ZnRiffNote> notesOfMeasure (int m) const
    {
        // A note belongs to the measure it begins in, wherever it ends: with 16 steps per measure,
        // begin 15 falls in measure 0 and begin 16 in measure 1. The result is ordered list by
        // list, not by time.
        const int perMeasure = ZnRiffTiming::stepsPerMeasure (riff.timeSignature);
        std::vector<ZnRiffNote> result;
        for (int list = 0; list < 4; ++list)
            for (const auto& n : riff.stringNotes[list])
                if (n.begin / perMeasure == m)
                    result.push_back (n);
        return result;
    }

    // Uses the string stored in the note, not the list that holds it: string 1 at fret 3 is 45 + 3
    // = 48.
    int pitch (const ZnRiffNote& n) const { return openStrings[n.string] + n.fret; }
};
} // namespace

TEST (Dice, GoldenRiffsPerStyleAndTimeSignature)
{
    // Fixed seed (the generator's initial state), key C, scale "Power"
    // (pitch classes C and G), six notes per 16 steps, insert velocity 70
    // with variation 30. "list:begin-end:fret:velocity".
    const struct { int style; int signature; const char* riff; } cases[] {
        { 0, 2, "0:3-5:3:77 0:10-11:3:65 1:0-1:3:96 2:8-8:5:40 2:13-13:5:62 3:14-15:5:69 " },
        { 1, 2, "1:0-1:3:96 1:4-5:3:83 1:8-8:3:45 1:15-15:3:54 2:7-7:5:66 2:12-13:5:40 " },
        { 2, 2, "0:13-14:3:74 1:0-0:3:96 1:1-1:3:55 1:3-5:3:77 1:8-8:3:40 1:10-11:3:54 " },
        { 3, 6, "0:19-19:3:74 1:0-1:3:96 1:2-4:3:48 1:8-11:3:40 1:12-13:3:55 1:14-14:3:68 1:16-18:3:54 " },
        { 4, 2, "0:8-10:3:90 1:0-1:3:96 1:4-5:3:74 1:6-6:3:61 1:11-11:3:69 1:15-15:3:43 " },
        { 0, 1, "0:5-5:3:48 0:8-10:3:65 1:0-1:3:96 2:4-4:5:40 " },
        { 1, 4, "1:0-1:3:96 1:6-7:3:80 1:9-10:3:44 2:3-5:5:43 " },
        { 4, 10, "0:12-12:3:44 0:13-14:3:90 0:15-19:3:54 1:0-2:3:96 1:6-6:3:61 1:9-9:3:40 1:11-11:3:77 1:23-23:3:74 2:8-8:5:80 " },
    };
    // These strings pin the exact sequence of random draws. Adding, dropping or reordering a draw
    // in the dice changes them even when the riffs stay musically valid.
    for (const auto& c : cases)
    {
        DiceFixture f (c.signature);
        f.box.diceStyle = c.style;
        f.roll();
        EXPECT_EQ (f.describe(), c.riff) << "style " << c.style << " signature " << c.signature;
    }
}

TEST (Dice, NoteCountsFollowNumberStyleAndSignature)
{
    // The number counts notes per 16 steps and is scaled to the measure, with a fraction dropped:
    // 4.5 gives 4 notes. Steps without weight cannot be filled, which caps the count.
    const struct { int style, signature, number; size_t notes; } cases[] {
        { 0, 2, 1, 1 },     // "1": the tonic alone
        { 0, 2, 16, 16 },   // every step
        { 1, 2, 16, 9 },    // "Blues" has 9 steps with weight
        { 0, 1, 6, 4 },     // "3/4": 12 x 0.375 = 4.5
        { 0, 9, 16, 32 },   // "8/4": 32 steps
    };
    for (const auto& c : cases)
    {
        DiceFixture f (c.signature);
        f.box.diceStyle = c.style;
        f.box.diceNumber = c.number;
        f.roll (7);
        SCOPED_TRACE (f.describe());
        EXPECT_EQ (f.notesOfMeasure (0).size(), c.notes);
        // With every step occupied, no note has room to last beyond its own step.
        if (c.number == 16 && c.style == 0)
        {
            for (const auto& n : f.notesOfMeasure (0))
                EXPECT_EQ (n.end, n.begin);
        }
    }

    for (int seed = 0; seed < 50; ++seed)
    {
        DiceFixture f;
        f.box.diceNumber = 1;
        f.roll (seed);
        const auto notes = f.notesOfMeasure (0);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].begin, 0);
        EXPECT_EQ (f.pitch (notes[0]), 48);   // tonic of C
        EXPECT_GE (notes[0].end, 0);
        EXPECT_LE (notes[0].end, 15);
    }
}

TEST (Dice, PropertiesHoldForManySeeds)
{
    for (int seed = 0; seed < 300; ++seed)
    {
        // The options cycle at different rates so that the seeds mix them. The number reaches 17,
        // one more than the 16 steps it is counted against.
        const int signature = seed % numTimeSignatures;
        DiceFixture f (signature, 1 + seed % 4);
        const int style = (seed / 3) % 5;
        const int key = (seed * 5) % 12;
        f.box.diceStyle = style;
        f.box.diceNumber = 1 + seed % 17;
        f.box.diceVelocityVariation = (seed % 11) * 5;
        f.box.insertVelocity = 20 + seed % 100;
        f.box.setDiceScaleKey (key);
        f.box.chooseScalePreset (48 + seed % 73);
        f.roll (seed);
        SCOPED_TRACE ("seed " + std::to_string (seed) + ": " + f.describe());

        const int perMeasure = ZnRiffTiming::stepsPerMeasure (signature);
        // The tonic is placed from the lowest string up: keys 4 to 11 give 40 to 47 on string 0,
        // keys 0 to 3 give 48 to 51 on string 1.
        const int tonic = key >= 4 ? 40 + key - 4 : 45 + (key + 3);
        // A tonic on string 1 leaves room below it, down to the same fret on string 0: for key 0
        // that is 48 - 5 = 43.
        const int low = key >= 4 ? tonic : tonic - 5;
        const int variation = f.box.diceVelocityVariation.load();
        const auto flags = f.box.getDiceScaleFlags();
        const auto notes = f.notesOfMeasure (0);
        ASSERT_FALSE (notes.empty());
        EXPECT_EQ (f.riff.key, key);

        std::set<int> steps;
        for (const auto& n : notes)
        {
            const int p = f.pitch (n);
            EXPECT_GE (p, low);
            EXPECT_LE (p, tonic + 19);
            // Bit 0 of the flags is C, so pitch 55 tests bit 7. Step 0 is exempt because it
            // carries the tonic even when the scale lacks it.
            EXPECT_TRUE (n.begin == 0 || (flags >> (p % 12) & 1u)) << p;
            EXPECT_GT (ZnRiffbox::diceStepWeights_[style][signature][n.begin], 0);
            // The set spans all four strings, so this also rejects two strings sounding on one
            // step.
            EXPECT_TRUE (steps.insert (n.begin).second) << "two notes on step " << n.begin;
            // Both limits are clamped to 1 to 127: seed 10 has velocity 30 and variation 50, so
            // the range is 1 to 80.
            EXPECT_GE (n.velocity, std::max (1, f.box.insertVelocity.load() - variation));
            EXPECT_LE (n.velocity, std::min (127, f.box.insertVelocity.load() + variation));
            EXPECT_GE (n.fret, 0);
            EXPECT_LE (n.fret, 22);
        }
        EXPECT_EQ (*steps.begin(), 0);
        for (const auto& n : notes)
        {
            // Needs the complete set of steps, hence the second loop. With notes on 4 and 8, the
            // first may end on 7 at the latest; the last note may run to the measure's final step.
            const auto next = steps.upper_bound (n.begin);
            EXPECT_LT (n.end, next == steps.end() ? perMeasure : *next) << "note at " << n.begin;
            EXPECT_GE (n.end, n.begin);
        }

        // Every further measure is an exact copy, attributes included.
        for (int m = 1; m < f.riff.measures; ++m)
        {
            auto copies = f.notesOfMeasure (m);
            ASSERT_EQ (copies.size(), notes.size()) << "measure " << m;
            for (size_t i = 0; i < notes.size(); ++i)
            {
                // In 4/4, a note 4-5 must reappear in measure 2 as 36-37. Comparing by index works
                // because both vectors are gathered in the same list order.
                auto shifted = notes[i];
                shifted.begin += m * perMeasure;
                shifted.end += m * perMeasure;
                EXPECT_EQ (copies[i], shifted);
            }
        }
    }
}

TEST (Dice, KeysPlaceTheTonicAndTheRange)
{
    const struct { int key, tonic, lowest, highest; } cases[] {
        { 4, 40, 40, 59 },   // E: string 0 open
        { 0, 48, 43, 67 },   // C: string 1 fret 3, a fourth below
        { 11, 47, 47, 66 },
    };
    for (const auto& c : cases)
    {
        std::set<int> pitches;
        // The lowest and highest pitch must actually turn up, not merely bound the notes, so many
        // full rolls are pooled.
        for (int seed = 0; seed < 60; ++seed)
        {
            DiceFixture f;
            f.box.diceNumber = 16;
            f.box.setDiceScaleKey (c.key);
            f.box.chooseScalePreset (97);   // "Chromatic": the note weights alone
            f.roll (seed);
            const auto notes = f.notesOfMeasure (0);
            for (const auto& n : notes)
                EXPECT_TRUE (n.begin != 0 || f.pitch (n) == c.tonic) << f.pitch (n);
            for (const auto& n : notes)
            {
                pitches.insert (f.pitch (n));
                // Pitch 43 lies below string 1's open 45, so string 0 is the only place for it.
                if (f.pitch (n) == 43 && c.key == 0)
                {
                    EXPECT_EQ (n.string, 0);
                    EXPECT_EQ (n.fret, 3);
                }
            }
        }
        EXPECT_EQ (*pitches.begin(), c.lowest) << c.key;
        EXPECT_EQ (*pitches.rbegin(), c.highest) << c.key;
    }
}

TEST (Dice, VelocityVariation)
{
    DiceFixture f;
    f.box.diceNumber = 16;
    f.box.diceVelocityVariation = 0;
    f.box.insertVelocity = 93;
    f.roll (3);
    for (const auto& n : f.notesOfMeasure (0))
        EXPECT_EQ (n.velocity, 93);

    std::set<int> velocities;
    f.box.diceVelocityVariation = 50;
    f.box.insertVelocity = 100;
    for (int seed = 0; seed < 40; ++seed)
    {
        f.roll (seed);
        for (const auto& n : f.notesOfMeasure (0))
            velocities.insert (n.velocity);
    }
    // The range 100 ± 50 is cut at the top: anything above 127 must end up as 127, while 50 is
    // reached unclamped.
    EXPECT_EQ (*velocities.begin(), 50);
    EXPECT_EQ (*velocities.rbegin(), 127);
}

// No pitch class is allowed, so the other fifteen requested notes find no pitch; the roll must
// still return, leaving the exempt tonic on step 0.
TEST (Dice, EmptyScaleEndsWithTheTonicAlone)
{
    DiceFixture f;
    f.box.diceNumber = 16;
    f.box.recordDiceScale (0, 0);   // no pitch class at all
    f.roll();
    const auto notes = f.notesOfMeasure (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (f.pitch (notes[0]), 48);
}

TEST (Dice, RecordsHistoryAndRestartsAPlayingRiff)
{
    DiceFixture f;
    f.riff.name = "Groove";
    f.box.riffInital (false);
    f.roll();
    EXPECT_EQ (f.box.getHistorySize(), 2);
    EXPECT_EQ (f.riff.name, "Groove*");
    // Nothing is playing yet, so no restart is posted. This also means that the single message
    // counted after the second roll comes from that roll.
    EXPECT_TRUE (f.engine.postedMessages.empty());
    EXPECT_EQ (f.engine.guiFlags.back(), 7);

    double increment = 0.001;
    f.box.turnOn (1.0, 0.25, &increment, 0.0, true, false, true);
    f.roll();
    ASSERT_EQ (f.engine.postedMessages.size(), 1u);
    EXPECT_EQ (f.engine.postedMessages[0].type, ZnCtrlMsg::riffPlayOn);
    EXPECT_EQ (f.engine.postedMessages[0].ext.string, -1);
}
