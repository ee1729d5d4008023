// The tablature painter's fonts, and the places of its marks where they are
// fixed to the pixel: bars, dots, boxes, bend amounts, endings, labels,
// connections, runs and ties.
#include "TabPainterFixture.h"

#include "resources/BinaryDataCommon.h"

using namespace tabpaint;

namespace
{
// Builds small tracks with TrackBuilder, paints them, and checks the result in two ways: by
// reading pixels from the image and by reading the texts that a recorder saw being drawn. A test
// sets beat, note or measure fields on the builder's own track, paints with paint() or Recorded,
// and compares against positions worked out from the x values of measures and beats. Vertical
// positions come from line(), which gives the y of a string. Where string lines would disturb a
// count, a second picture without the tested mark serves as the baseline. Tables of cases carry
// the expected offsets, and SCOPED_TRACE names the failing case.
const juce::Colour black (juce::Colours::black);
const juce::Colour white (juce::Colours::white);
const juce::Colour grey (ZnTabPainter::staffGrey);
const juce::Colour red (0xffff0000);
/** The number box's background over white. */
const juce::Colour box = juce::Colours::white.overlaidWith (juce::Colour (ZnTabPainter::textBackground));

// Strings count from 1 at the top, 10 pixels apart: string 1 lies at y 43 and string 4 at y 73.
// The bar checks that start at 43 and run 30 rows therefore end at 72, one row above the lowest
// line.
int line (int string) { return 33 + 10 * string; }

// Compares red, green and blue separately and ignores alpha, so a pixel passes only when no
// channel is further off than the tolerance. The default 8 absorbs rounding from blending; callers
// raise it where smoothed edges or drawn images are compared.
bool near (juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The texts drawn with their baseline inside the rows [top, bottom). */
std::vector<DrawnText> textsInRows (const TextRecorder& r, float top, float bottom)
{
    // Keeps the order in which the texts were drawn, which the bend and signature tests rely on
    // when they compare by index. A baseline equal to bottom is left out, so adjoining ranges
    // never report a text twice.
    std::vector<DrawnText> found;
    for (const auto& d : r.texts)
        if (d.baseline >= top && d.baseline < bottom)
            found.push_back (d);
    return found;
}

// Used for failure messages: it lists what was drawn and where, so a wrong count can be understood
// without looking at the picture.
std::string describe (const std::vector<DrawnText>& texts)
{
    std::string s;
    for (const auto& d : texts)
        s += (d.text + " at " + juce::String (d.centre(), 1) + "; ").toStdString();
    return s;
}
} // namespace

TEST (TabPainter, ArialNumbersPutInkInsideTheirRectangles)
{
    TrackBuilder b;
    b.measure();
    for (int j = 0; j < 3; ++j)
        b.beat (8, { note (2, 7) });
    // Groups beats 0 to 2 under one figure; the 3 is the count that gets drawn and is looked up
    // again below.
    b.tuplet (0, 2, 3, 2);
    Recorded r (b.track);
    const auto& beats = b.track.measures[0].beats;
    const int x = beats[0].x;

    // The fret number inside its 8-pixel box, the measure number in red, the
    // tuplet figure inside its box.
    EXPECT_GT (countInk (r.image, { x - 4, line (2) - 5, 8, 10 }), 4);
    // Red must exceed both green and blue by more than 60, so black and grey ink, whose channels
    // are equal, never counts. Smoothed edges still do: half-covered red over white is about (255,
    // 128, 128), a difference of 127.
    int reddish = 0;
    for (int y = 32; y < 44; ++y)
        for (int x1 = b.track.measures[0].x - 12; x1 < b.track.measures[0].x + 12; ++x1)
        {
            // The search starts 12 pixels left of the measure and can reach below 0. The read is
            // clamped to column 0, and the x1 >= 0 test on the next line keeps that repeated
            // column from being counted.
            const auto p = r.image.getPixelAt (juce::jmax (0, x1), y);
            reddish += (x1 >= 0 && p.getRed() - p.getGreen() > 60 && p.getRed() - p.getBlue() > 60) ? 1 : 0;
        }
    EXPECT_GT (reddish, 4);
    // The tuplet figure sits midway between the first and the last beat, not at the middle beat,
    // so uneven spacing does not change this sum.
    const int c = (beats[0].x + beats[2].x) / 2;
    EXPECT_GT (countInk (r.image, { c - 4, 102, 8, 12 }), 4);

    // Every text came from an embedded face, the numbers from the one that
    // stands for "Arial".
    ASSERT_FALSE (r.recorder.texts.empty());
    for (const auto& d : r.recorder.texts)
        EXPECT_TRUE (d.embedded) << d.text << " in " << d.face;
    // Resolves the embedded replacement by the same family and style names, so the check compares
    // with whatever face the catalogue holds instead of a fixed name.
    const auto arial = ZnFontInfo::getCatalogueTypeface (ZnFontInfo::findEmbeddedSlot ("Arial", "Regular"));
    ASSERT_NE (arial, nullptr);
    // One text per kind of number: 7 is the fret, 1 the measure number and 3 the tuplet figure.
    for (const char* s : { "7", "1", "3" })
    {
        const auto found = r.recorder.find (s);
        ASSERT_FALSE (found.empty()) << s;
        EXPECT_EQ (found.front().face, arial->getName()) << s;
    }
}

TEST (TabPainter, ClosingDoubleBarStandsAtTheTracksEnd)
{
    TrackBuilder b;
    b.measure();
    b.beat (4, { note (1, 3) });
    const auto image = paint (b.track);
    const int w = b.track.width;
    // Between the string lines (which end at W - 9) and below them.
    for (int y : { 44, 58, 72 })
    {
        // One thin column at W - 12, a gap at W - 11, then a thick bar of two columns at W - 10
        // and W - 9.
        for (int x : { w - 12, w - 10, w - 9 })
            EXPECT_TRUE (near (image.getPixelAt (x, y), grey)) << "x W-" << w - x << " y " << y;
        for (int x : { w - 13, w - 11, w - 8, w - 7 })
            EXPECT_TRUE (near (image.getPixelAt (x, y), white)) << "x W-" << w - x << " y " << y;
    }
    // Row 74 is the first below string 4's line at 73, so white here shows that the bars stop at
    // the staff.
    for (int x : { w - 12, w - 10, w - 9 })
        EXPECT_TRUE (near (image.getPixelAt (x, 74), white)) << "x W-" << w - x;
    // On the string line itself the last grey column is W - 9, flush with the thick bar, and W - 8
    // is already paper.
    EXPECT_TRUE (near (image.getPixelAt (w - 9, 73), grey));
    EXPECT_TRUE (near (image.getPixelAt (w - 8, 73), white));
}

TEST (TabPainter, DotsOfDottedBeatsAndRests)
{
    // dx and y give the top left pixel of a dot two pixels square, dx counted from the beat's x
    // and y from the top of the image.
    struct Case
    {
        int value;
        bool rest;
        int dx, y;
    };
    // A dotted sixteenth note, for example, must be black at x + 4 and x + 5 in rows 93 and 94.
    // The rest entries have their own heights because their dot follows the rest's glyph instead
    // of the stem.
    const Case cases[] { { 16, false, 4, 93 }, { 1, false, 4, 96 }, { 8, false, 4, 96 }, { 32, false, 4, 90 },
                         { 64, false, 4, 87 },  { 1, true, 5, 56 },   { 2, true, 5, 62 },  { 4, true, 3, 68 },
                         { 8, true, 2, 63 },    { 16, true, 3, 69 },  { 32, true, 4, 75 }, { 64, true, 5, 81 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.rest ? "rest " : "note ") + std::to_string (c.value));
        TrackBuilder b;
        b.measure();
        // An empty note list is what makes the beat a rest.
        auto& beat = b.beat (c.value, c.rest ? std::vector<ZnTabNote> {} : std::vector<ZnTabNote> { note (1, 3) }, 40);
        beat.voices[0].duration.dotted = true;
        const auto image = paint (b.track);
        const int x = beat.x + c.dx;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_TRUE (near (image.getPixelAt (x + dx, c.y + dy), black)) << dx << "," << dy;

        // Undotted, the place stays free of ink.
        beat.voices[0].duration.dotted = false;
        // The beat is a reference into the builder's track, so clearing the flag and painting
        // again gives the same beat without its dot. This proves that the black found above came
        // from the dot and not from a stem or flag.
        EXPECT_FALSE (isInk (paint (b.track).getPixelAt (x, c.y)));
    }
}

TEST (TabPainter, WholeNoteHasNeitherStemNorFlags)
{
    TrackBuilder b;
    b.measure();
    const auto& whole = b.beat (1, { note (1, 3) }, 40);
    const auto& half = b.beat (2, { note (1, 3) }, 40);
    const auto image = paint (b.track);
    // The area covers rows 50 to 104 and begins below the number on string 1, whose box ends above
    // it. String lines cross this area, so the zero also depends on countInk not taking staff grey
    // for ink.
    EXPECT_EQ (countInk (image, { whole.x, 50, 7, 55 }), 0);
    // A half note has only the short stem, y 92 to 100.
    EXPECT_EQ (countInk (image, { half.x, 50, 1, 42 }), 0);
    EXPECT_EQ (countInk (image, { half.x, 92, 1, 8 }), 8);
}

TEST (TabPainter, NumberBoxWidths)
{
    struct Case
    {
        const char* name;
        int fret;
        bool ghost, dead;
        int width;
    };
    // Brackets add 6 pixels: 8 becomes 14 and 13 becomes 19. A dead note shows x in place of its
    // fret, so fret 12 takes the one-character width of 8 there.
    const Case cases[] { { "5", 5, false, false, 8 },    { "12", 12, false, false, 13 }, { "(5)", 5, true, false, 14 },
                         { "(12)", 12, true, false, 19 }, { "x", 12, false, true, 8 },   { "(x)", 5, true, true, 14 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrackBuilder b;
        b.measure();
        auto n = note (2, c.fret);
        n.effect.ghostNote = c.ghost;
        n.effect.deadNote = c.dead;
        const auto& beat = b.beat (1, { n }, 40);
        Recorded r (b.track);
        // The integer division puts the extra pixel of an even width on the left: width 8 covers x
        // - 4 to x + 3, while width 13 covers x - 6 to x + 6 evenly. For string 2 the top row is
        // 53 - 5 = 48.
        const int left = beat.x - c.width / 2, right = left + c.width - 1, top = line (2) - 5;
        // The first and last columns of the top row must have the box colour and their outer
        // neighbours must be white, so a box one pixel too wide, too narrow or shifted fails.
        EXPECT_TRUE (near (r.image.getPixelAt (left, top), box));
        EXPECT_TRUE (near (r.image.getPixelAt (right, top), box));
        EXPECT_TRUE (near (r.image.getPixelAt (left - 1, top), white));
        EXPECT_TRUE (near (r.image.getPixelAt (right + 1, top), white));
        // Searching for the whole expected text also checks that brackets and number are drawn as
        // one string, and exactly once.
        const auto shown = r.recorder.find (c.name);
        ASSERT_EQ (shown.size(), 1u) << describe (r.recorder.texts);
        EXPECT_NEAR (shown[0].centre(), (float) beat.x, 0.6f);
    }
}

TEST (TabPainter, BendAmounts)
{
    // Centre of the drawn amount texts: the 40-pixel boxes are at x - 8 (a
    // fraction alone or "Full"), x - 12 and x - 5 (one and a half), x - 7
    // (a whole number); 30 shows nothing.
    struct Expected
    {
        const char* text;
        float centre;   // from the beat's x
    };
    struct Case
    {
        int amount;
        std::vector<Expected> shown;
    };
    // An offset is the left edge of the 40-pixel box plus 20: a half alone gives -8 + 20 = 12, and
    // 150 gives -5 + 20 = 15 for the fraction and -12 + 20 = 8 for the 1. The characters ; : and <
    // stand for a half, a quarter and three quarters. The fraction comes first because entries are
    // compared in drawing order.
    const Case cases[] { { 50, { { ";", 12.0f } } },
                         { 100, { { "Full", 12.0f } } },
                         { 150, { { ";", 15.0f }, { "1", 8.0f } } },
                         { 200, { { "2", 13.0f } } },
                         { 25, { { ":", 12.0f } } },
                         { 275, { { "<", 15.0f }, { "2", 8.0f } } },
                         { 30, {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("amount " + std::to_string (c.amount));
        TrackBuilder b;
        b.measure();
        auto n = note (3, 5);
        n.effect.bend = true;
        n.effect.bendType = 1;
        n.effect.bendValue = c.amount;
        const auto& beat = b.beat (4, { n }, 40);
        Recorded r (b.track);
        const float l = (float) line (3);
        // Amount row: baselines between L - 21 and L - 11; the arrow's row lies below.
        std::vector<DrawnText> amounts;
        // For string 3 the line is at 63, so baselines from 42 up to 51.5 are taken. The distance
        // limit of 25 pixels from the beat drops texts that share these rows but belong elsewhere
        // on the staff.
        for (const auto& d : textsInRows (r.recorder, l - 21.0f, l - 11.5f))
            if (std::abs (d.centre() - (float) beat.x) < 25.0f)
                amounts.push_back (d);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same k.
        ASSERT_EQ (amounts.size(), c.shown.size()) << describe (amounts);
        for (size_t k = 0; k < amounts.size(); ++k)
        {
            EXPECT_EQ (amounts[k].text, juce::String (c.shown[k].text));
            EXPECT_NEAR (amounts[k].centre(), (float) beat.x + c.shown[k].centre, 0.6f) << c.shown[k].text;
        }
        // This text is drawn once whatever the amount is, also for 30, where the amount itself is
        // left out.
        EXPECT_EQ (r.recorder.find ("e").size(), 1u) << describe (r.recorder.texts);
    }
}

TEST (TabPainter, AlternateEndingNumbersTakeTheNextSlot)
{
    TrackBuilder b;
    b.measure();
    b.beat (1, { note (1, 1) }, 60);
    auto& second = b.measure();
    // Bit n stands for ending n + 1, so bits 0 and 2 are set here and ending 2 is missing.
    second.header.repeatAlternative = 0b101;   // endings 1 and 3
    b.beat (1, { note (1, 1) }, 60);
    Recorded r (b.track);
    const int x = second.x;
    const auto one = r.recorder.find ("1."), three = r.recorder.find ("3.");
    ASSERT_EQ (one.size(), 1u);
    ASSERT_EQ (three.size(), 1u);
    // The numbers are 8 pixels apart: the first is centred at x + 5 and the next one drawn at x +
    // 13. Ending 3 takes that second place, so a skipped ending leaves no gap.
    EXPECT_NEAR (one[0].centre(), (float) x - 2.0f + 7.0f, 0.6f);
    EXPECT_NEAR (three[0].centre(), (float) x + 6.0f + 7.0f, 0.6f);
    // The bracket: a tick at x and a line to 13 pixels before the track's end.
    EXPECT_EQ (countInk (r.image, { x, 11, 1, 9 }), 9);
    EXPECT_TRUE (isInk (r.image.getPixelAt (b.track.width - 14, 11)));
    EXPECT_FALSE (isInk (r.image.getPixelAt (b.track.width - 13, 11)));
}

TEST (TabPainter, TupletNumberBoxes)
{
    // Pairs of tuplet count and box width: one digit gets 8 pixels and two digits get 16, with 9
    // and 10 on either side of the change.
    const std::pair<int, int> cases[] { { 3, 8 }, { 5, 8 }, { 9, 8 }, { 10, 16 }, { 11, 16 } };
    for (const auto& [count, width] : cases)
    {
        SCOPED_TRACE ("tuplet of " + std::to_string (count));
        TrackBuilder b;
        b.measure();
        // Fret 1 keeps the fret numbers from matching any count in the table, so the search for
        // the count further down finds the tuplet figure alone.
        b.beat (16, { note (1, 1) }, 20);
        b.beat (16, { note (1, 1) }, 20);
        b.beat (16, { note (1, 1) }, 20);
        b.tuplet (0, 2, count, count - 1);
        Recorded r (b.track);
        const auto& beats = b.track.measures[0].beats;
        const int c = (beats[0].x + beats[2].x) / 2;
        const int row = 113;   // the box's last row, below the figure
        // The box starts half its width left of the midpoint: width 8 covers c - 4 to c + 3 and
        // width 16 covers c - 8 to c + 7. The columns just outside must be white.
        EXPECT_TRUE (near (r.image.getPixelAt (c - width / 2, row), box));
        EXPECT_TRUE (near (r.image.getPixelAt (c - width / 2 + width - 1, row), box));
        EXPECT_TRUE (near (r.image.getPixelAt (c - width / 2 - 1, row), white));
        EXPECT_TRUE (near (r.image.getPixelAt (c - width / 2 + width, row), white));
        const auto shown = r.recorder.find (juce::String (count));
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_NEAR (shown[0].centre(), (float) c, 0.6f);
        // The bracket's ends.
        EXPECT_EQ (countInk (r.image, { beats[0].x, 103, 1, 5 }), 5);
        EXPECT_EQ (countInk (r.image, { beats[2].x, 103, 1, 5 }), 5);
    }
}

TEST (TabPainter, MarkerNamesFollowTheSevenBitRule)
{
    struct Case
    {
        const char* raw;   // with its leading character
        const char* shown;
    };
    // The first character is dropped before drawing. A name with a character beyond 7 bits is left
    // out as a whole, not shortened to its plain part, and a name that is empty after the drop
    // draws no text.
    const Case cases[] { { "*Intro", "Intro" }, { "*Verse \xc3\xa9", nullptr }, { "*", nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        TrackBuilder b;
        b.measure();
        b.beat (1, { note (1, 1) }, 40);
        // The marker goes on the second measure because the first one draws no marker bar, as the
        // next test checks.
        auto& marked = b.measure();
        marked.header.markerName = juce::String::fromUTF8 (c.raw);
        b.beat (1, { note (1, 1) }, 40);
        Recorded r (b.track);
        const int x = marked.x;
        // The triangle and the double bar are there either way.
        EXPECT_TRUE (near (r.image.getPixelAt (x + 1, 7), red, 40));
        EXPECT_EQ (countNear (r.image, { x - 2, 43, 1, 30 }, grey), 30);
        // Baselines above row 12 belong to the marker name here; measure numbers and labels lie
        // lower.
        const auto top = textsInRows (r.recorder, 0.0f, 12.0f);
        if (c.shown == nullptr)
        {
            EXPECT_TRUE (top.empty()) << describe (top);
            continue;
        }
        ASSERT_EQ (top.size(), 1u) << describe (top);
        EXPECT_EQ (top[0].text, juce::String (c.shown));
        // The left edge is compared instead of the centre because the name starts at a fixed place
        // and its length varies. The wider margin of 1.5 covers the space before the first letter.
        EXPECT_NEAR (top[0].left, (float) x + 6.0f, 1.5f);
    }
}

TEST (TabPainter, FirstMeasureHasNoMarkerBarButItsOpeningAndSignature)
{
    TrackBuilder b;
    auto& first = b.measure (3, 4);
    // The name is set on purpose: without it the missing marker bar below would prove nothing.
    first.header.markerName = "*A";
    b.beat (2, { note (1, 1) }, 40);
    b.measure (3, 4);
    b.beat (2, { note (1, 1) }, 40);
    auto& third = b.measure (6, 8);
    b.beat (2, { note (1, 1) }, 40);
    Recorded r (b.track);
    EXPECT_EQ (countNear (r.image, { first.x - 2, 43, 1, 30 }, grey), 0);
    // The opening bar is a thick line at x and x + 1 followed by a thin one at x + 3.
    for (int dx : { 0, 1, 3 })
        EXPECT_EQ (countNear (r.image, { first.x + dx, 43, 1, 30 }, grey), 30) << dx;
    // Signatures: the first measure's and the changed third's, not the second's.
    std::vector<DrawnText> signatures;
    // Signature digits are picked by their face, since fret and measure numbers can have the same
    // text.
    for (const auto& d : r.recorder.texts)
        if (d.face == "DizozAzuziTab")
            signatures.push_back (d);
    ASSERT_EQ (signatures.size(), 4u) << describe (signatures);
    const char* expected[] { "3", "4", "6", "8" };
    // The first signature moves 3 pixels right to clear the opening bar, so its digits are centred
    // at x + 18; the third measure's are centred at x + 15. The second measure repeats 3/4 and
    // adds no entry.
    const int at[] { first.x + 3, first.x + 3, third.x, third.x };
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (signatures[k].text, juce::String (expected[k]));
        EXPECT_NEAR (signatures[k].centre(), (float) at[k] + 15.0f, 0.6f) << expected[k];
    }
}

TEST (TabPainter, RepeatCloseDotsLinesAndCount)
{
    struct Case
    {
        int count;
        bool last;
    };
    // Each count is tried inside the track and at its end, because the reference column r is found
    // differently in the two places.
    for (const auto& c : { Case { 1, false }, Case { 3, false }, Case { 1, true }, Case { 3, true } })
    {
        SCOPED_TRACE ("count " + std::to_string (c.count) + (c.last ? " on the last measure" : ""));
        TrackBuilder b;
        b.measure (4, 4, true);
        b.beat (1, { note (1, 1) }, 40);
        b.closeRepeat (c.count);
        if (! c.last)
        {
            b.measure();
            b.beat (1, { note (1, 1) }, 40);
        }
        Recorded r (b.track);
        const int w = b.track.width;
        // Inside the track the bar is placed from the next measure's x. At the end there is no
        // next measure and W - 9 takes its role, so the lines at r - 3 and r - 1 fall on W - 12
        // and W - 10, the same columns as in a plain closing bar.
        const int rx = c.last ? w - 9 : b.track.measures[1].x;
        // The two dots, 11 pixels before r, in the spaces at y 48 and 58.
        EXPECT_GT (countInk (r.image, { rx - 11, 46, 5, 5 }), 3);
        EXPECT_GT (countInk (r.image, { rx - 11, 56, 5, 5 }), 3);
        // Two clear columns, r - 6 and r - 5, must separate the dots from the lines.
        EXPECT_EQ (countInk (r.image, { rx - 6, 44, 2, 29 }), 0);
        // The thin and thick lines before r.
        EXPECT_EQ (countNear (r.image, { rx - 1, 43, 1, 30 }, grey), 30);
        EXPECT_EQ (countNear (r.image, { rx - 3, 43, 1, 30 }, grey), 30);
        const auto counts = r.recorder.find ("3x");
        // A count of 1 draws no text at all; from the larger count the text is the number followed
        // by x, centred on r.
        if (c.count == 1)
        {
            EXPECT_TRUE (r.recorder.find ("1x").empty());
            continue;
        }
        ASSERT_EQ (counts.size(), 1u) << describe (r.recorder.texts);
        EXPECT_NEAR (counts[0].centre(), (float) rx, 0.6f);
    }
}

TEST (TabPainter, RepeatOpenDotsFollowTheThickLine)
{
    TrackBuilder b;
    b.measure();
    b.beat (1, { note (1, 1) }, 40);
    // The repeat opens at the second measure because the first one draws the same three lines
    // without any repeat, which would hide a missing repeat bar.
    auto& open = b.measure (4, 4, true);
    b.beat (1, { note (1, 1) }, 40);
    const auto image = paint (b.track);
    const int x = open.x;
    for (int dx : { 0, 1, 3 })
        EXPECT_EQ (countNear (image, { x + dx, 43, 1, 30 }, grey), 30) << dx;
    EXPECT_GT (countInk (image, { x + 5, 46, 5, 5 }), 3);
    EXPECT_GT (countInk (image, { x + 5, 56, 5, 5 }), 3);
}

TEST (TabPainter, BeatLabels)
{
    struct Case
    {
        const char* name;
        // Changes the beat in the builder's track after it was added and before it is painted.
        std::function<void (ZnTabBeat&)> set;
        const char* label;   // null: none
    };
    // The table also fixes which label wins. A slide of type 1 shows none and suppresses the slap
    // label too, slap goes before tap, and a dead note turns S into FX and Pop into FXS.
    const Case cases[] {
        { "slide out down", [] (ZnTabBeat& b) { b.hasSlide = true; b.slideType = 2; }, "SO" },
        { "slide out up", [] (ZnTabBeat& b) { b.hasSlide = true; b.slideType = 3; }, "SO" },
        { "slide in below", [] (ZnTabBeat& b) { b.hasSlide = true; b.slideType = 4; }, "SI" },
        { "slide in above", [] (ZnTabBeat& b) { b.hasSlide = true; b.slideType = 5; }, "SI" },
        { "legato slide and slap", [] (ZnTabBeat& b) { b.hasSlide = true; b.slideType = 1; b.effect.slapping = true; }, nullptr },
        { "slap", [] (ZnTabBeat& b) { b.effect.slapping = true; }, "S" },
        { "slapped dead note", [] (ZnTabBeat& b) { b.effect.slapping = true; b.hasDeadNote = true; }, "FX" },
        { "pop", [] (ZnTabBeat& b) { b.effect.popping = true; }, "Pop" },
        { "popped dead note", [] (ZnTabBeat& b) { b.effect.popping = true; b.hasDeadNote = true; }, "FXS" },
        { "tap", [] (ZnTabBeat& b) { b.effect.tapping = true; }, "T" },
        { "slap before tap", [] (ZnTabBeat& b) { b.effect.slapping = true; b.effect.tapping = true; }, "S" },
        { "trill", [] (ZnTabBeat& b) { b.hasTrill = true; }, "o" },
        { "nothing", [] (ZnTabBeat&) {}, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrackBuilder b;
        b.measure();
        auto& beat = b.beat (4, { note (2, 5) }, 60);
        c.set (beat);
        Recorded r (b.track);
        // Rows 24 to 33 hold the beat labels. The connection test reads the same rows for its H, P
        // and SL.
        const auto labels = textsInRows (r.recorder, 24.0f, 34.0f);
        if (c.label == nullptr)
        {
            EXPECT_TRUE (labels.empty()) << describe (labels);
            continue;
        }
        ASSERT_EQ (labels.size(), 1u) << describe (labels);
        EXPECT_EQ (labels[0].text, juce::String (c.label));
        EXPECT_NEAR (labels[0].centre(), (float) beat.x, 0.6f);
    }
}

TEST (TabPainter, RestShowsOnlyBoxStrumAndGlyph)
{
    TrackBuilder b;
    b.measure();
    auto& rest = b.beat (4, {}, 60);
    // Everything set from here on would be drawn for a beat with notes; of these only the stroke
    // may leave a mark on a rest.
    rest.effect.chord.name = "*Am";
    rest.text = "*hold";
    rest.effect.slapping = true;
    rest.hasStaccato = true;
    rest.effect.strokeDirection = 2;
    // Passing the rest as second argument makes it the current beat, which gives it the outlined
    // and filled box checked below.
    Recorded r (b.track, &rest);
    std::vector<juce::String> drawn;
    for (const auto& d : r.recorder.texts)
        if (d.text != "1" && d.text != "4")   // the measure number and signature
            drawn.push_back (d.text);
    ASSERT_EQ (drawn.size(), 1u) << describe (r.recorder.texts);
    EXPECT_EQ (drawn[0], "F");
    // The strum line stands 8 pixels right of the beat and fills rows 45 to 91 without a gap.
    EXPECT_EQ (countNear (r.image, { rest.x + 8, 45, 1, 47 }, black), 47);   // the strum line
    EXPECT_TRUE (near (r.image.getPixelAt (rest.x - 7, 37), black));        // the box's outline
    // The expected colour is worked out by laying the fill over white, so a changed fill constant
    // does not break the test.
    EXPECT_TRUE (near (r.image.getPixelAt (rest.x - 5, 40), juce::Colours::white.overlaidWith (juce::Colour (ZnTabPainter::currentBeatFill))));
    EXPECT_FALSE (isInk (r.image.getPixelAt (rest.x - 1, 36)));   // no staccato dot
}

TEST (TabPainter, ConnectionsToThePreviousBeat)
{
    struct Case
    {
        const char* name;
        int string, from, to;
        bool hammer;
        int slideType;           // -1: none
        const char* label;       // null: none
        int arc;                 // -1 above, 1 below, 0 none
        bool slideLine;
    };
    // The arc lies above strings 2 and 3 but below string 4. From an open string, a legato slide
    // keeps its label and loses the line, while a shift slide draws nothing; a slide to an open
    // string draws nothing either. Equal frets give a hammer-on nothing to show.
    const Case cases[] {
        { "hammer-on on string 2", 2, 5, 7, true, -1, "H", -1, false },
        { "pull-off on string 2", 2, 7, 5, true, -1, "P", -1, false },
        { "hammer-on on string 3", 3, 5, 7, true, -1, "H", -1, false },
        { "hammer-on on string 4", 4, 5, 7, true, -1, "H", 1, false },
        { "same fret", 2, 5, 5, true, -1, nullptr, 0, false },
        { "shift slide up", 2, 3, 5, false, 0, "SL", 0, true },
        { "legato slide down", 2, 7, 5, false, 1, "SL", 0, true },
        { "legato slide from the open string", 2, 0, 5, false, 1, "SL", 0, false },
        { "shift slide from the open string", 2, 0, 5, false, 0, nullptr, 0, false },
        { "legato slide to the open string", 2, 5, 0, false, 1, nullptr, 0, false },
        { "slide out is not a connection", 2, 3, 5, false, 2, nullptr, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrackBuilder b;
        b.measure();
        const auto& first = b.beat (4, { note (c.string, c.from) }, 40);
        const auto& second = b.beat (4, { note (c.string, c.to) }, 40);
        // Painted before the effect is set, with the same notes in the same places, so whatever
        // differs later comes from the connection alone.
        const auto plain = paint (b.track);
        // The flags belong on the earlier note, the one the connection starts from, not on the
        // note it leads to.
        auto& p = b.track.measures[0].beats[0].voices[0].notes[0];
        p.effect.hammer = c.hammer;
        p.effect.slide = c.slideType >= 0;
        p.effect.slideType = c.slideType;
        Recorded r (b.track);
        const int mid = (first.x + second.x) / 2, l = line (c.string);
        const auto labels = textsInRows (r.recorder, 24.0f, 34.0f);
        std::vector<DrawnText> between;
        for (const auto& d : labels)
            if (d.text != "SO")
                between.push_back (d);
        if (c.label == nullptr)
            EXPECT_TRUE (between.empty()) << describe (between);
        else
        {
            ASSERT_EQ (between.size(), 1u) << describe (labels);
            EXPECT_EQ (between[0].text, juce::String (c.label));
            EXPECT_NEAR (between[0].centre(), (float) mid, 0.6f);
        }
        // The arc's top (above) or bottom (below) at the midpoint, 9 pixels
        // from the line; the slide line crosses the string line halfway.
        const int above = countDifferent (r.image, plain, { mid - 3, l - 10, 7, 3 });
        const int below = countDifferent (r.image, plain, { mid - 3, l + 8, 7, 3 });
        EXPECT_EQ (above > 0, c.arc == -1) << above;
        EXPECT_EQ (below > 0, c.arc == 1) << below;
        // Five by five pixels around the midpoint of the string line, where a sloping slide line
        // has to pass.
        EXPECT_EQ (countDifferent (r.image, plain, { mid - 2, l - 2, 5, 5 }) > 0, c.slideLine);
    }
}

TEST (TabPainter, TieArcsOnlyBackToNotesTheTrackHas)
{
    struct Case
    {
        const char* name;
        int measure, beat;
        bool arc;
    };
    // The track has one measure with two beats, so measure 7, beat 5 and beat -3 all point outside
    // it. Such an origin must be ignored: no arc, and no read beyond the lists.
    const Case cases[] { { "previous beat", 0, 0, true },   { "no origin", -1, -1, false },
                         { "measure past the end", 7, 0, false }, { "beat past the end", 0, 5, false },
                         { "negative beat", 0, -3, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrackBuilder b;
        b.measure();
        const auto& from = b.beat (4, { note (3, 5) }, 40);
        auto tied = note (3, 5);
        tied.tied = true;
        const auto& to = b.beat (4, { tied }, 40);
        b.track.measures[0].beats[1].hasTie = 1;
        // The baseline already has the tied note but not yet the case's origin, so the later
        // difference can only be the arc.
        const auto withoutOrigin = paint (b.track);
        // The builder keeps its own copy of the note, so the origin has to be set there; changing
        // the local tied would have no effect on the picture.
        auto& n = b.track.measures[0].beats[1].voices[0].notes[0];
        n.tieMeasure = c.measure;
        n.tieBeat = c.beat;
        Recorded r (b.track);
        // No fret number on the tied note; the arc's bottom 9 pixels below the line.
        EXPECT_EQ (r.recorder.find ("5").size(), 1u);
        const int mid = (from.x + to.x) / 2;
        // For string 3 these are rows 71 to 73. String 4's line runs through the last of them,
        // hence the comparison with the baseline picture.
        EXPECT_EQ (countDifferent (r.image, withoutOrigin, { mid - 3, line (3) + 8, 7, 3 }) > 0, c.arc);
    }
}

TEST (TabPainter, RunsOfPalmMuteAndVibrato)
{
    // A palm-muted beat, a beat with a tied note and an unmuted beat: one
    // two-beat run with a dashed line and an end tick.
    TrackBuilder b;
    b.measure();
    auto& muted = b.beat (4, { note (1, 3) }, 40);
    muted.hasPalmMute = true;
    // The tied beat gets no palm mute flag of its own; it belongs to the run because it continues
    // the muted note of beat 0.
    auto tiedNote = note (1, 3);
    tiedNote.tied = true;
    tiedNote.tieMeasure = 0;
    tiedNote.tieBeat = 0;
    auto& tied = b.beat (4, { tiedNote }, 40);
    tied.hasTie = 1;
    b.beat (4, { note (1, 3) }, 40);
    Recorded r (b.track);
    EXPECT_EQ (r.recorder.find ("PM").size(), 1u);
    // The end tick fills rows 25 to 31 at the last beat of the run, and the 30 columns after it
    // must be empty, so the run does not reach the unmuted beat.
    EXPECT_EQ (countInk (r.image, { tied.x, 25, 1, 7 }), 7);
    EXPECT_EQ (countInk (r.image, { tied.x + 1, 25, 30, 7 }), 0);
    // The dashes begin after the PM text, 13 pixels from the beat. Because of the gaps the test
    // asks for more than 10 marked pixels and not for a full line.
    EXPECT_GT (countMarked (r.image, { muted.x + 13, 27, tied.x - muted.x - 13, 2 }), 10);

    // Vibrato: three waves for one beat or a run whose ends are less than
    // 10 pixels apart, then one more for every 5 pixels.
    struct Case
    {
        int beats, step, waves;
    };
    // Two beats 9 apart still give 3 waves and 10 apart give 4. At 20 there are 4 + (20 - 10) / 5
    // = 6, and three beats 20 apart span 40 pixels, giving 4 + 30 / 5 = 10.
    for (const auto& c : { Case { 1, 40, 3 }, Case { 2, 9, 3 }, Case { 2, 10, 4 }, Case { 2, 20, 6 }, Case { 3, 20, 10 } })
    {
        SCOPED_TRACE (std::to_string (c.beats) + " beats " + std::to_string (c.step) + " apart");
        TrackBuilder v;
        v.measure();
        for (int j = 0; j < c.beats; ++j)
            v.beat (4, { note (2, 2) }, c.step).hasVibrato = true;
        // A beat without vibrato ends the run, so its length does not depend on the end of the
        // track.
        v.beat (4, { note (2, 2) }, 40);
        Recorded rv (v.track);
        int waves = 0;
        for (const auto& d : rv.recorder.texts)
            waves += d.text.retainCharacters ("m").length();
        EXPECT_EQ (waves, c.waves);
    }
}

TEST (TabPainter, TripletFeelSignOverEachRunOfMeasures)
{
    // Feels 1 1 2 0 2 2: the eighth sign over measure 0, the sixteenth sign
    // over measures 2 and 4, nothing over 1, 3 and 5.
    TrackBuilder b;
    for (int feel : { 1, 1, 2, 0, 2, 2 })
    {
        // A sign belongs to the first measure of a run of equal feels. The 0 in measure 3 breaks
        // the run, so measure 4 shows its sign again although the feel is the same as in measure
        // 2.
        b.measure().header.tripletFeel = feel;
        b.beat (1, { note (4, 1) }, 60);
    }
    const auto image = paint (b.track);
    const auto eighth = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_618, BinaryDataCommon::temp_binary_data_618Size);
    const auto sixteenth = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_619, BinaryDataCommon::temp_binary_data_619Size);
    // Stops the test if an image did not load, and ties the 51 by 17 area compared below to the
    // real size of both signs.
    ASSERT_EQ (eighth.getBounds(), juce::Rectangle<int> (0, 0, 51, 17));
    ASSERT_EQ (sixteenth.getBounds(), juce::Rectangle<int> (0, 0, 51, 17));

    const juce::Image* expected[] { &eighth, nullptr, &sixteenth, nullptr, &sixteenth, nullptr };
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE ("measure " + std::to_string (i));
        const int x = b.track.measures[i].x;
        // The expected picture is made by drawing the sign over white, as it appears on the page.
        // The inner block ends the Graphics object before the pixels are read.
        juce::Image sign (juce::Image::ARGB, 51, 17, true);
        {
            juce::Graphics g (sign);
            g.fillAll (juce::Colours::white);
            if (expected[i] != nullptr)
                g.drawImageAt (*expected[i], 0, 0);
        }
        // Where no sign is expected the reference is plain white, so the same count also proves
        // that the area over measures 1, 3 and 5 is empty.
        int differing = 0;
        for (int y = 0; y < 17; ++y)
            for (int dx = 0; dx < 51; ++dx)
                differing += near (image.getPixelAt (x + dx, 17 + y), sign.getPixelAt (dx, y), 24) ? 0 : 1;
        EXPECT_EQ (differing, 0);
    }
}
