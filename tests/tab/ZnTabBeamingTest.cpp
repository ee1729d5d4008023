/*
 * Checks how ZnGP3Reader::beamMeasure joins the beats of one measure into beams, marks tuplet runs
 * and labels the halves of swung pairs. makeMeasure turns a short list of beat specs into a
 * measure with consecutive starts, then hands it to beamMeasure, which leaves its results in the
 * measure itself. The tests read them back from the measure's beams and tuplets and from fields on
 * each beat. Expected beams are pairs of first and last beat index, compared in stored order as
 * well as by content.
 */
#include "tab/ZnGP3Reader.h"

#include <gtest/gtest.h>

namespace
{
// An aggregate, so a test can write { 8, false, 3, 2 } and leave the remaining fields at their
// defaults.
struct BeatSpec
{
    int value;
    bool dotted = false;
    // enters notes take the time of times: an eighth of 480 ticks with 3 and 2 lasts 320.
    int enters = 1, times = 1;
    bool rest = false;
};

/** A measure from header start 960 with beats placed one after another. */
ZnTabMeasure makeMeasure (std::initializer_list<BeatSpec> specs, int numerator = 4, int denominator = 4,
                          int tripletFeel = 0)
{
    ZnTabMeasure m;
    m.header.start = 960;
    m.header.timeSignature.numerator = numerator;
    m.header.timeSignature.denominator.value = denominator;
    m.header.tripletFeel = tripletFeel;
    int start = 960;
    for (const auto& s : specs)
    {
        ZnTabBeat b;
        b.start = start;
        auto& d = b.voices[0].duration;
        d.value = s.value;
        d.dotted = s.dotted;
        d.enters = s.enters;
        d.times = s.times;
        // A rest is a voice without notes; a sounding beat gets one default note.
        if (! s.rest)
            b.voices[0].notes.emplace_back();
        // The duration must be complete before this line, because its length places the next beat.
        start += d.getLength();
        m.beats.push_back (b);
    }
    // Runs last, once every beat has its start and duration.
    ZnGP3Reader::beamMeasure (m);
    return m;
}

std::vector<std::pair<int, int>> beams (const ZnTabMeasure& m)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& b : m.beams)
        out.emplace_back (b.first, b.last);
    return out;
}

using Pairs = std::vector<std::pair<int, int>>;
} // namespace

TEST (TabBeaming, SegmentsFromShortToLong)
{
    struct Case
    {
        const char* name;
        ZnTabMeasure measure;
        Pairs expected;
    };
    // Two sixteenths fill an eighth, so { 0, 1 } and { 2, 3 } come before the longer join { 1, 2
    // }. In the dotted eighth case, 720 + 240 ticks fill one quarter. After a plain eighth, the
    // dotted one runs from 1440 to 2160, across the quarter boundary at 1920, and nothing is
    // beamed. A 100000:1 tuplet quarter rounds down to 0 ticks, so three beats share start 960 and
    // must still be joined in order.
    const Case cases[] = {
        { "four sixteenths", makeMeasure ({ { 16 }, { 16 }, { 16 }, { 16 }, { 4 }, { 4 }, { 4 } }),
          { { 0, 1 }, { 2, 3 }, { 1, 2 } } },
        { "eighth triplet", makeMeasure ({ { 8, false, 3, 2 }, { 8, false, 3, 2 }, { 8, false, 3, 2 }, { 4 }, { 2 } }),
          { { 0, 1 }, { 1, 2 } } },
        { "dotted eighth and sixteenth", makeMeasure ({ { 8, true }, { 16 }, { 4 }, { 2 } }), { { 0, 1 } } },
        { "eighth and dotted eighth", makeMeasure ({ { 8 }, { 8, true }, { 16 }, { 4 }, { 4 } }), {} },
        { "rest passed over", makeMeasure ({ { 16 }, { 16, false, 1, 1, true }, { 16 }, { 16 }, { 4 }, { 2 } }),
          { { 2, 3 }, { 0, 2 } } },
        { "one beat", makeMeasure ({ { 1 } }), {} },
        { "quarters", makeMeasure ({ { 4 }, { 4 }, { 4 }, { 4 } }), {} },
        { "6/8 triplet feel", makeMeasure ({ { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 } }, 6, 8, 1),
          { { 0, 1 }, { 1, 2 }, { 3, 4 }, { 4, 5 } } },
        { "tuplets of no length before sixteenths",
          makeMeasure ({ { 4, false, 100000, 1 }, { 4, false, 100000, 1 }, { 16 }, { 16 }, { 16 }, { 16 }, { 4 }, { 4 }, { 4 } }),
          { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 4, 5 }, { 3, 4 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (beams (c.measure), c.expected) << c.name;
}

TEST (TabBeaming, TupletRunsAndFields)
{
    const auto m = makeMeasure ({ { 4 }, { 4, false, 3, 2 }, { 4 }, { 8, false, 3, 2 }, { 8, false, 3, 2 },
                                  { 8, false, 3, 2 }, { 16, false, 5, 4 }, { 16, false, 5, 4 } });
    ASSERT_EQ (m.tuplets.size(), 2u);
    // A lone triplet beat is a run of its own, with first equal to last.
    EXPECT_EQ (m.tuplets[0].first, 1);
    EXPECT_EQ (m.tuplets[0].last, 1);
    EXPECT_EQ (m.tuplets[1].first, 3);
    EXPECT_EQ (m.tuplets[1].last, 5);
    // The quintuplet directly after the triplet run starts no run of its own at beat 6.

    const auto pair = makeMeasure ({ { 16 }, { 16 }, { 2, true } });
    // Both ends of a beam carry the same beamIndex; a beat outside any beam has -1.
    EXPECT_TRUE (pair.beats[0].beamedToNext);
    EXPECT_TRUE (pair.beats[1].beamedFromPrevious);
    EXPECT_EQ (pair.beats[0].beamIndex, 0);
    EXPECT_EQ (pair.beats[1].beamIndex, 0);
    EXPECT_EQ (pair.beats[2].beamIndex, -1);
}

TEST (TabBeaming, TripletFeelParts)
{
    // Feel 1 pairs eighths and feel 2, below, pairs sixteenths; part 0 marks a beat outside a
    // pair.
    const auto swung = makeMeasure ({ { 8 }, { 8 }, { 4 }, { 2 } }, 4, 4, 1);
    EXPECT_EQ (swung.beats[0].tripletFeelPart, 1);
    EXPECT_EQ (swung.beats[1].tripletFeelPart, 2);
    EXPECT_EQ (swung.beats[2].tripletFeelPart, 0);
    EXPECT_EQ (beams (swung), (Pairs { { 0, 1 } }));

    const auto compound = makeMeasure ({ { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 } }, 6, 8, 1);
    EXPECT_EQ (compound.beats[0].tripletFeelPart, 1);
    EXPECT_EQ (compound.beats[1].tripletFeelPart, 2);

    const auto sixteenths = makeMeasure ({ { 16 }, { 16 }, { 4, true } , { 2 } }, 4, 4, 2);
    EXPECT_EQ (sixteenths.beats[0].tripletFeelPart, 1);
    EXPECT_EQ (sixteenths.beats[1].tripletFeelPart, 2);
}
