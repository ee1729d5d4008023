// The note map's drawing rules and golden pictures of the lane frame.
#include "RiffMapFixture.h"

#include "editor/ZnRiffMapRules.h"
#include "foundation/ZnVocabulary.h"
#include "riffbox/ZnRiffTiming.h"

using namespace ZnRiffMapRules;

TEST (RiffMapRules, BarColourFollowsVelocity)
{
    // Red is twice the velocity and blue is 255 minus that, with green fixed: 64 gives red 0x80
    // and blue 0x7f. 128 is out of range and gets the colour of 0.
    const std::pair<int, juce::uint32> cases[] { { 127, 0xfffe1701 }, { 0, 0xff0017ff }, { 64, 0xff80177f }, { 128, 0xff0017ff } };
    for (const auto& [velocity, argb] : cases)
        EXPECT_EQ (barColour (velocity).getARGB(), argb) << "velocity " << velocity;
}

// A label is measure-beat, both counted from 1, and steps between beats get an empty one. With
// signature 2 a beat is 4 steps, so step 12 is "1-4" and step 16 is "2-1".
TEST (RiffMapRules, BeatLabelsStandOnBeatsOfTheSignature)
{
    // signature is an index into TIME_SIGNATURES, not a number of beats.
    struct Case { int signature; int step; const char* label; };
    const Case cases[] {
        { 2, 0, "1-1" }, { 2, 4, "1-2" }, { 2, 8, "1-3" }, { 2, 12, "1-4" }, { 2, 16, "2-1" }, { 2, 3, "" }, { 2, 6, "" },
        { 4, 0, "1-1" }, { 4, 3, "1-2" }, { 4, 6, "1-3" }, { 4, 9, "1-4" }, { 4, 12, "2-1" }, { 4, 4, "" },
        { 5, 9, "2-1" },   // 3/4Tri: 9 steps a measure, 3 beats
        { 3, 12, "2-1" },  // 6/8: 12 steps, 3 beats of 4
        { 0, 8, "2-1" },   // 2/4
    };
    for (const auto& c : cases)
    {
        const int perMeasure = ZnRiffTiming::stepsPerMeasure (c.signature);
        EXPECT_EQ (beatLabel (c.step, c.signature, perMeasure), juce::String (c.label))
            << TIME_SIGNATURES[c.signature] << " step " << c.step;
    }
}

TEST (RiffMapRules, ChordNamesShortenTheType)
{
    struct Case { int root; const char* type; const char* name; };
    // "Maj" is dropped, "min" becomes "m" and "add" puts its number in brackets. Case matters,
    // since m7 and M7 are different chords.
    const Case cases[] { { 0, "Maj", "C" }, { 9, "min", "Am" }, { 2, "madd9", "Dm(9)" }, { 7, "add9", "G(9)" },
                         { 4, "m7", "Em7" }, { 4, "M7", "EM7" }, { 1, "7add11", "C#7(11)" }, { 11, "User", "BUser" } };
    for (const auto& c : cases)
        EXPECT_EQ (chordName (c.root, CHORD_TYPE_NAMES.indexOf (c.type)), juce::String (c.name)) << c.type;
}

TEST (RiffMapRules, StringNoteLabelPerDisplayType)
{
    ZnRiffNote one;
    // Every field has a different value, so a label taken from the wrong field shows up.
    one.fret = 3; one.velocity = 99; one.offVelocity = 65; one.duration = 80; one.begin = one.end = 4;
    ZnRiffNote longer = one;
    longer.end = 6;
    struct Case { const ZnRiffNote* note; int type; int open; const char* label; };
    // The pitch is the open string plus the fret: 28 + 3 = 31 is G0 and 25 + 3 = 28 is E0. Type 2
    // adds the fret only when the note is longer than one step, and type 6 gives no text.
    const Case cases[] { { &one, 0, 28, "3" }, { &one, 1, 28, "G0" }, { &one, 1, 25, "E0" }, { &one, 2, 28, "G0" },
                         { &longer, 2, 28, "G0,3" }, { &one, 3, 28, "99" }, { &one, 4, 28, "80%" }, { &one, 5, 28, "65" },
                         { &one, 6, 28, "" } };
    for (const auto& c : cases)
        EXPECT_EQ (stringNoteLabel (*c.note, c.type, c.open), juce::String (c.label)) << "type " << c.type;
}

// Lanes are 18 pixels apart with string 3 on top: 45 + 3 * 18 = 99 for string 0, then 117 and 135
// for lanes 4 and 5. A string's line lies 5 pixels below the top of its bar. A lane that does not
// exist gives -1.
TEST (RiffMapRules, LaneGeometry)
{
    EXPECT_EQ (stringBarTop (3), 45);
    EXPECT_EQ (stringBarTop (0), 99);
    EXPECT_EQ (stringLineY (3), 50);
    EXPECT_EQ (stringLineY (0), 104);
    EXPECT_EQ (barTop (4), 117);
    EXPECT_EQ (barTop (5), 135);
    EXPECT_EQ (barTop (6), -1);
}

TEST (RiffMapRules, MovedFretKeepsPitchOrPitchClass)
{
    struct Case { int fret, from, to, offset, expected; };
    // The new fret is fret + from - to: 17 + 40 - 55 = 2. When that is off the neck it moves by an
    // octave: 0 + 40 - 45 = -5 becomes 7, and 10 + 55 - 40 = 25 becomes 13.
    const Case cases[] { { 17, 40, 55, 3, 2 }, { 2, 55, 40, -3, 17 }, { 0, 40, 45, 1, 7 }, { 10, 55, 40, -3, 13 },
                         { 5, 45, 40, -1, 10 }, { 21, 40, 40, 0, 21 } };
    for (const auto& c : cases)
        EXPECT_EQ (movedFret (c.fret, c.from, c.to, c.offset), c.expected) << c.fret << " " << c.from << "->" << c.to;
}

TEST (RiffMapTexts, MenuAndToolTexts)
{
    // The order matters: a tool's id in the context menu is 100 plus its position here, so Glue at
    // 7 is 107. Copy Move and Length Drag, at 4 and 5, are not offered in that menu.
    const juce::StringArray tools { "Select (1)", "Move (2)(Shift)", "Draw (6)(Alt)", "Erase (5)", "Copy Move",
                                    "Length Drag", "Split (3)(Ctrl + Alt)", "Glue (4)" };
    EXPECT_EQ (ZnRiffMapV2::editToolItems_, tools);

    RiffMapFixture f;
    auto* menu = f.map().getContextMenu();
    ASSERT_NE (menu, nullptr);
    juce::StringArray texts;
    // Ids, texts and separators are joined into one string, so a changed order or id fails as
    // surely as a changed label.
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("-") : juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"),
               "1 Undo (Ctrl + Z)|2 Redo (Ctrl + Shift + Z)|-|3 Cut (Ctrl + X)|4 Copy (Ctrl + C)|5 Duplicate (Ctrl + D)|"
               "6 Paste (Ctrl + V)|7 Delete (Delete)|8 Clear All (Ctrl + Delete)|-|10 Select All  (Ctrl + A)|-|"
               "100 Select (1)|101 Move (2)(Shift)|102 Draw (6)(Alt)|103 Erase (5)|106 Split (3)(Ctrl + Alt)|107 Glue (4)");
}

//==============================================================================
// Pictures

namespace
{
/** Step of the first column between x0 and x1 in row y whose pixel is close to c. */
bool hasColourNear (const juce::Image& img, juce::Rectangle<int> area, juce::Colour c)
{
    // One pixel within the tolerance of 12 is enough, so the result tells whether the colour
    // occurs in the area, not where.
    return UiTest::countPixelsNear (img, area, c, 12) > 0;
}
} // namespace

TEST (RiffMapPicture, GutterNamesTheOpenStringsHighestOnTop)
{
    RiffMapFixture f;
    // Index 0 is the lowest string, so the picture shows these from bottom to top.
    int tuned[] { 28, 33, 38, 43 };
    std::copy (std::begin (tuned), std::end (tuned), f.openStrings);
    EXPECT_EQ (pitchName (f.box.getOpenStringNote (3)), "G1");
    EXPECT_EQ (pitchName (f.box.getOpenStringNote (0)), "E0");
    EXPECT_TRUE (UiTest::matchesGolden (f.picture(), "riff-frame-empty-low-tuning"));
}

// The map is 34 pixels a step but at least 1088 wide. Beyond that it gets one extra pixel and the
// viewport scrolls.
TEST (RiffMapPicture, MapWidthFollowsTheSteps)
{
    RiffMapFixture f;
    struct Case { int measures, signature, width; bool scrolls; };
    // Signature 9 has 32 steps a measure, which just fills the minimum of 1088. Three measures of
    // signature 8 make 84 steps, or 2857 pixels.
    const Case cases[] { { 2, 2, 1088, false }, { 1, 9, 1088, false }, { 1, 10, 1088, false }, { 3, 8, 34 * 84 + 1, true },
                         { 64, 9, 34 * 2048 + 1, true } };
    for (const auto& c : cases)
    {
        f.riff.measures = c.measures;
        f.riff.timeSignature = c.signature;
        // Needed after both fields have changed, as the width depends on the measures and the
        // signature together.
        f.regrid();
        EXPECT_EQ (f.map().getWidth(), c.width) << c.measures << " x " << TIME_SIGNATURES[c.signature];
        EXPECT_EQ (f.viewer->getViewport().canScrollHorizontally(), c.scrolls);
    }
}

TEST (RiffMapPicture, FixtureRiffs)
{
    struct Case
    {
        const char* golden;
        // display is the same number that stringNoteLabel() takes as its type, for example 0 for
        // frets and 3 for velocity.
        int signature, measures, display;
        std::function<void (RiffMapFixture&)> fill;
    };
    const Case cases[] {
        { "riff-map-frets", 2, 2, 0,
          [] (RiffMapFixture& f) {
              // The velocities from 20 to 127 cover the range of bar colours, and the three notes
              // with articulation 1 make a run across two strings.
              f.add (0, 1, 0, 3, 20);
              f.add (4, 4, 1, 5, 64).articulation = 1;
              f.add (6, 6, 1, 7, 100).articulation = 1;
              f.add (9, 9, 2, 0, 127).articulation = 1;
              f.add (12, 14, 3, 12, 80).legato = 2;
              auto& bend = f.add (16, 19, 2, 9, 90);
              bend.setBendType (1);
              f.add (20, 23, 0, 1, 50).vibratoRange = 30;
              f.add (28, 40, 3, 2, 70);   // runs past the last step: clipped
              f.add (40, 41, 0, 2, 70);   // begins past it: not drawn
          } },
        { "riff-map-pitch-fx-strum", 2, 1, 1,
          [] (RiffMapFixture& f) {
              // These two string notes begin on the same step as the strum, which gives it
              // something to play, unlike the strum at step 4.
              f.add (0, 0, 0, 0);
              f.add (0, 0, 1, 2);
              auto& strum = f.add (0, 1, 5, -1, 90);
              strum.chordRoot = 9;
              strum.chordType = 1;
              strum.downStrum = true;
              f.add (4, 4, 5, -1, 60).downStrum = false;   // nothing under it: "X"
              f.add (2, 3, 4, -1, 110);
              f.add (8, 8, 4, -1, 40).articulation = 12;
              f.add (10, 12, 2, 4).articulation = 2;
              f.add (14, 15, 3, 5).articulation = 4;
          } },
        { "riff-map-triplet-velocity", 4, 2, 3,
          [] (RiffMapFixture& f) {
              // A beat is 3 steps in this signature, so the 24 steps get one note a beat. The lane
              // cycles through the four strings and the velocity climbs from 10 to 115.
              for (int i = 0; i < 24; i += 3)
                  f.add (i, i + 1, i / 3 % 4, i, 10 + i * 5);
          } },
        { "riff-map-pitchfret-duration", 2, 1, 2,
          [] (RiffMapFixture& f) {
              // The same fret on one step and on four shows both forms of the label: pitch alone,
              // then pitch with fret.
              f.add (0, 0, 1, 3);
              f.add (2, 5, 1, 3);
              f.add (8, 9, 2, 7).articulation = 3;
          } },
        // Duration in percent on each string, lowest string at the bottom.
        { "riff-map-duration", 2, 1, 4,
          [] (RiffMapFixture& f) {
              // One value for each lane. lane % 2 gives the odd lanes a second step, so short and
              // longer bars both appear.
              const int durations[] { 10, 45, 80, 100 };
              for (int lane = 0; lane < 4; ++lane)
                  f.add (lane * 4, lane * 4 + lane % 2, lane, lane + 2, 40 + lane * 25).duration = durations[lane];
              f.add (6, 6, 4, -1, 90);   // an FX note keeps its acronym
          } },
        // Release velocity, 3/4 (12 steps a measure), the strum lane in use.
        { "riff-map-release-velocity", 1, 2, 5,
          [] (RiffMapFixture& f) {
              // The notes go from the top string down, 5 steps apart, so the last one, at step 15,
              // falls in the second measure.
              const int releases[] { 0, 33, 64, 127 };
              for (int i = 0; i < 4; ++i)
                  f.add (i * 5, i * 5 + 1, 3 - i, 7 - i, 120 - i * 20).offVelocity = releases[i];
              f.add (0, 1, 5, -1, 90).downStrum = true;
          } },
    };
    for (const auto& c : cases)
    {
        RiffMapFixture f;
        f.riff.timeSignature = c.signature;
        f.riff.measures = c.measures;
        f.displayType = c.display;
        f.regrid();
        // The notes are added after the grid is laid out, so a repaint is asked for before the
        // picture is taken.
        c.fill (f);
        f.viewer->repaint();
        // EXPECT lets the remaining pictures be compared when one differs.
        EXPECT_TRUE (UiTest::matchesGolden (f.picture(), c.golden)) << c.golden;
    }
}

TEST (RiffMapPicture, ArticulationRunsAndClipping)
{
    RiffMapFixture f;
    f.riff.measures = 1;
    f.regrid();
    // The first three notes share an articulation across different strings and with gaps between
    // them, yet must be drawn as one run.
    f.add (0, 0, 0, 1).articulation = 1;
    f.add (2, 2, 1, 1).articulation = 1;
    f.add (5, 5, 2, 1).articulation = 1;
    f.add (8, 8, 2, 1).articulation = 2;   // another articulation: own icon, no dash
    f.add (10, 30, 3, 1);                  // end past the last step
    // Renders the map alone, without the frame and its gutter, so a step begins at exactly 34
    // times its number.
    const auto img = UiTest::render (f.map());
    const juce::Colour dash { 0xffd2d2d2 };
    // One dashed run from step 0 to step 5 ending at 34 * 5 + 28, its end mark at 34 * 5 + 30.
    EXPECT_TRUE (hasColourNear (img, { 34 * 5 + 30, 23, 1, 8 }, dash));
    // Looks from just behind the end mark into step 8, where a dash would appear if the run
    // wrongly went on to the note with articulation 2.
    EXPECT_FALSE (hasColourNear (img, { 34 * 5 + 31, 26, 34 * 3, 3 }, dash));
    // The long note stops at the last step (15): nothing of it beyond x 34 * 16.
    EXPECT_TRUE (hasColourNear (img, { 34 * 15 + 10, 50, 10, 5 }, barColour (100)));
    EXPECT_EQ (img.getWidth(), 1088);
}

TEST (RiffMapPicture, LongRiffScrolled)
{
    RiffMapFixture f;
    f.riff.measures = 8;
    f.riff.timeSignature = 2;
    f.regrid();
    // One four-step note opens each measure, changing string and fret, so the scrolled picture
    // shows which measures are in view.
    for (int m = 0; m < 8; ++m)
        f.add (m * 16, m * 16 + 3, m % 4, m, 30 + m * 12);
    // Five measures of 16 steps are 2720 pixels, so the view begins with the sixth measure. It is
    // set after regrid() has widened the map, since a viewport cannot scroll beyond its content.
    f.viewer->getViewport().setViewPosition (34 * 16 * 5, 0);
    EXPECT_TRUE (UiTest::matchesGolden (f.picture(), "riff-map-long-scrolled"));
}
