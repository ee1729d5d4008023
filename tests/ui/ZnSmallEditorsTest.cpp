// Bend map, dice circle and fretboard base: synthesised mouse input.
#include "WidgetTestSupport.h"

#include "ui/ZnBendMap.h"
#include "ui/ZnCircle.h"
#include "ui/ZnFretBoard.h"
#include "resources/BinaryDataCommon.h"

#include <vector>

namespace
{
// Fills the leading bend points and sets the count to match. The points live in an array inside
// the note, so the list must fit its capacity; slots after the count are not part of the bend.
ZnRiffNote noteWithBend (int type, std::vector<std::pair<double, int>> pts)
{
    ZnRiffNote n;
    n.bendType = type;
    n.bendPointCount = (int16_t) pts.size();
    for (size_t i = 0; i < pts.size(); ++i)
        n.bendPoints[i] = { pts[i].first, pts[i].second };
    return n;
}

// Owns a note together with the map that edits it in place, so tests read the results straight
// from the note. The note must be declared before the map, since members are built in that order
// and the map is given the note.
struct BendFixture
{
    explicit BendFixture (ZnRiffNote n) : note (n), map (juce::Image(), note)
    {
        map.setBounds (0, 0, 390, 192);
        map.onChange = [this] { ++changes; };
    }
    /** Presses point k where it is drawn, drags to `to`, keeps the button down. */
    void grab (int k, juce::Point<float> to)
    {
        // The press position is worked out from the point's current values before the event is
        // sent, so it lands on the point wherever earlier edits have put it.
        const auto& p = note.bendPoints[(size_t) k];
        const juce::Point<float> at (ZnBendMap::xOf (p.position), ZnBendMap::yOf (p.value));
        map.mouseDown (UiTest::mouseEvent (map, at));
        // A failed assertion leaves only grab(): the drag is skipped, but the calling test carries
        // on with its own checks.
        ASSERT_EQ (map.selectedPoint, k);
        map.mouseDrag (UiTest::mouseEvent (map, to, WidgetTest::left, at));
    }
    ZnRiffNote note;
    ZnBendMap map;
    int changes = 0;
};

// Keeps posted messages in order instead of delivering them, so a test can compare the exact
// sequence of note-ons and note-offs.
struct RecordingQueue : ZnCtrlMsgQueue
{
    void postCtrlMsg (const ZnCtrlMsg& m) override { messages.push_back (m); }
    std::vector<ZnCtrlMsg> messages;
};

/** A fretboard of 5 frets x 4 strings, cells 20 x 10, placed at (100, 50)
    in its parent; the tables are in the parent's coordinates. */
struct TestFretBoard : ZnFretBoard
{
    TestFretBoard()
    {
        fretCount = 5;
        stringCount = 4;
        for (int i = 0; i < fretCount; ++i)
        {
            fretLeftX.push_back (100 + 20 * i);
            fretRightX.push_back (100 + 20 * i + 20);
        }
        // Four strings need five boundaries: 80, 90, 100, 110 and 120. Each boundary has one y for
        // every fret, all equal here, so the strings run level.
        for (int j = 0; j <= stringCount; ++j)
            rowY.push_back (std::vector<int> ((size_t) fretCount, 80 + 10 * j));
        // The board starts 30 pixels above the first string boundary: 80 in the parent is y = 30
        // locally. Mouse events are local while the tables are not, so the hit test has to add the
        // board's position.
        setBounds (100, 50, 100, 80);
        controller = &queue;
    }
    // Records which notes paint() asks for, in order, and draws nothing.
    void drawNote (juce::Graphics&, ZnCtrlExt& n) override { drawn.push_back (n.playFret); }

    /** The local point in the middle of (fret, string). */
    juce::Point<float> cell (int fret, int string) const
    {
        // String 3 is the top row and string 0 the bottom one. Cell (2, 3) is (50, 35) locally,
        // which is (150, 85) in the parent: inside 140 to 160 and 80 to 90.
        return { 10.0f + 20.0f * (float) fret, 35.0f + 10.0f * (float) (stringCount - 1 - string) };
    }

    RecordingQueue queue;
    std::vector<int> drawn;
};

/** (type, string, fret) of every posted message. */
std::vector<std::tuple<int, int, int>> summary (const RecordingQueue& q)
{
    std::vector<std::tuple<int, int, int>> s;
    for (const auto& m : q.messages)
        s.emplace_back (m.type, m.ext.string, m.ext.fret);
    return s;
}
} // namespace

TEST (ZnBendMap, LevelBandsOfADrag)
{
    struct Case
    {
        float y;
        int value;
    };
    // y 41..78 -> 4, 79..104 -> 3, 105..130 -> 2, 131..156 -> 1; 157 and beyond refused.
    const Case cases[] = { { 41, 4 }, { 73, 4 }, { 78, 4 }, { 79, 3 }, { 104, 3 }, { 105, 2 },
                           { 130, 2 }, { 131, 1 }, { 156, 1 }, { 157, 2 }, { 170, 2 }, { 30, 2 } };
    for (const auto& c : cases)
    {
        // Point 1 starts at level 2, so a refused drag and a drag into the level 2 band both leave
        // 2 behind.
        BendFixture f (noteWithBend (1, { { 0.0, 0 }, { 0.5, 2 }, { 1.0, 2 } }));
        // Dragging to the point's own x keeps its position, so the level is the only thing that
        // can change.
        f.grab (1, { ZnBendMap::xOf (0.5), c.y });
        EXPECT_EQ (f.note.bendPoints[1].value, c.value) << "y " << c.y;
        // onChange fires once when the level really changes and stays silent when it is refused or
        // the same.
        EXPECT_EQ (f.changes, c.value != 2 ? 1 : 0) << "y " << c.y;
    }
}

TEST (ZnBendMap, BendTypeDecidesWhichPointTakesALevel)
{
    // The three entries of `after` are the levels of points 0 to 2 once the chosen point has been
    // dragged to level 4.
    struct Case
    {
        const char* name;
        int type;
        int point;
        std::array<int, 3> after;
    };
    const Case cases[] = {
        { "no bend", 0, 1, { 0, 2, 0 } },
        { "bend: point 1", 1, 1, { 0, 4, 0 } },
        { "bend: point 0 stays", 1, 0, { 0, 2, 0 } },
        { "bend: point 2 stays", 1, 2, { 0, 2, 0 } },
        { "bend/release: 1 sets 1 and 2", 2, 1, { 0, 4, 4 } },
        { "bend/release: 2 sets 1 and 2", 2, 2, { 0, 4, 4 } },
        { "release: point 0", 3, 0, { 4, 2, 0 } },
    };
    for (const auto& c : cases)
    {
        BendFixture f (noteWithBend (c.type, { { 0.1, 0 }, { 0.5, 2 }, { 0.9, 0 } }));
        const double pos = f.note.bendPoints[(size_t) c.point].position;
        // y = 47 lies in the band of level 4, and the point's own x is kept, so the bend type
        // alone decides which levels change.
        f.grab (c.point, { ZnBendMap::xOf (pos), 47.0f });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (f.note.bendPoints[(size_t) i].value, c.after[(size_t) i]) << c.name << " point " << i;
    }

    // "Bend/Release" on a note with only two points changes only point 1.
    BendFixture two (noteWithBend (2, { { 0.1, 0 }, { 0.5, 2 } }));
    // A marker value is put in the slot after the last counted point. Type 2 normally sets points
    // 1 and 2 together, so the 1 must survive to show that the count is respected.
    two.note.bendPoints[2] = { 0.9, 1 };   // beyond the count: not the note's
    two.grab (1, { ZnBendMap::xOf (0.5), 47.0f });
    EXPECT_EQ (two.note.bendPoints[1].value, 4);
    EXPECT_EQ (two.note.bendPoints[2].value, 1);
}

TEST (ZnBendMap, PointsKeepTheirOrderAndGap)
{
    BendFixture f (noteWithBend (1, { { 0.0, 0 }, { 0.5, 2 }, { 0.8, 2 } }));
    // y = 99 lies in the level 3 band and is used for every drag in this test, so after this first
    // one only the position can still change.
    f.grab (1, { ZnBendMap::xOf (0.6), 99.0f });
    EXPECT_NEAR (f.note.bendPoints[1].position, 0.6, 1.0e-6);
    // Within 0.02 of the next point: it stops; dragging on keeps it there.
    for (const double target : { 0.79, 0.85, 0.95 })
    {
        f.map.mouseDrag (UiTest::mouseEvent (f.map, { ZnBendMap::xOf (target), 99.0f }));
        EXPECT_NEAR (f.note.bendPoints[1].position, 0.6, 1.0e-6) << target;
    }
    // 0.77 leaves a gap of 0.03, so the same drag goes on and the point moves again after the
    // refusals.
    f.map.mouseDrag (UiTest::mouseEvent (f.map, { ZnBendMap::xOf (0.77), 99.0f }));
    EXPECT_NEAR (f.note.bendPoints[1].position, 0.77, 1.0e-6);
    // 0.01 is within 0.02 of the previous point at 0.0, so this move is refused as well.
    f.map.mouseDrag (UiTest::mouseEvent (f.map, { ZnBendMap::xOf (0.01), 99.0f }));
    EXPECT_NEAR (f.note.bendPoints[1].position, 0.77, 1.0e-6) << "not past the previous point";
    // The release ends the edit: selectedPoint goes back to -1, its value when no point is held.
    f.map.mouseUp (UiTest::mouseEvent (f.map, { 0, 0 }));
    EXPECT_EQ (f.map.selectedPoint, -1);
}

TEST (ZnBendMap, BottomStripMovesTheMap)
{
    juce::Component parent;
    parent.setBounds (0, 0, 800, 600);
    BendFixture f (noteWithBend (1, { { 0.0, 0 }, { 0.5, 2 } }));
    parent.addAndMakeVisible (f.map);
    f.map.setTopLeftPosition (50, 40);
    // y = 160 lies below the level bands, so the press starts moving the map and selects no point.
    f.map.mouseDown (UiTest::mouseEvent (f.map, { 200.0f, 160.0f }, WidgetTest::left, { 200.0f, 160.0f }));
    EXPECT_TRUE (f.map.moving);
    EXPECT_EQ (f.map.selectedPoint, -1);
    // The mouse has moved by (30, 10) from the press, and adding that to the old position (50, 40)
    // gives (80, 50).
    f.map.mouseDrag (UiTest::mouseEvent (f.map, { 230.0f, 170.0f }, WidgetTest::left, { 200.0f, 160.0f }));
    EXPECT_EQ (f.map.getPosition(), juce::Point<int> (80, 50));
    // Moving the map leaves the note as it was, so onChange must not fire.
    EXPECT_EQ (f.changes, 0);

    // A press on the grid away from every point only clears the selection.
    f.map.mouseUp (UiTest::mouseEvent (f.map, { 0, 0 }));
    f.map.mouseDown (UiTest::mouseEvent (f.map, { 300.0f, 99.0f }));
    EXPECT_FALSE (f.map.moving);
    EXPECT_EQ (f.map.selectedPoint, -1);
}

TEST (ZnBendMap, DrawsTheCurveThroughItsPoints)
{
    // Points 1 and 2 share level 4, which gives a level stretch from 0.3 to 0.7 with 0.5 in its
    // middle.
    BendFixture f (noteWithBend (2, { { 0.0, 0 }, { 0.3, 4 }, { 0.7, 4 }, { 1.0, 0 } }));
    const auto img = UiTest::render (f.map);
    const juce::Colour c (0xff00b0ec);
    EXPECT_GT (UiTest::countPixelsNear (img, { (int) ZnBendMap::xOf (0.5), 45, 2, 5 }, c), 0) << "level line at 4";
    EXPECT_GT (UiTest::countPixelsNear (img, { (int) ZnBendMap::xOf (0.3) - 2, 45, 5, 5 }, c), 0) << "dot";
    // At 0.5 the curve runs along the top, so the area around level 2 below it must hold none of
    // its colour.
    EXPECT_EQ (UiTest::countPixelsNear (img, { (int) ZnBendMap::xOf (0.5), 120, 2, 10 }, c), 0);
}

TEST (ZnCircle, ClickedSectorToggles)
{
    std::array<bool, 12> flags {};
    // The circle works on the caller's array through a pointer: a click writes into it and
    // painting reads from it, so the array must outlive the circle.
    ZnCircle circle (juce::Image(), juce::Image(), 12, flags.data(), 30.0);
    circle.setSize (148, 148);
    struct Case
    {
        const char* name;
        juce::Point<float> at;
        int sector;
    };
    // Sectors count clockwise and are centred on the hours, each covering 15 degrees to either
    // side. The point (70, 10) is 4 left and 64 up from the centre, about 4 degrees before twelve,
    // so it still belongs to sector 0.
    const Case cases[] = {
        { "twelve o'clock", { 74, 10 }, 0 },
        { "three o'clock", { 138, 74 }, 3 },
        { "six o'clock", { 74, 138 }, 6 },
        { "nine o'clock", { 10, 74 }, 9 },
        { "just left of twelve", { 70, 10 }, 0 },
        { "one o'clock", { 106, 19 }, 1 },
        { "eleven o'clock", { 42, 19 }, 11 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (circle.sectorAt (c.at), c.sector) << c.name;
        // Cleared for each case, so the flag found set afterwards can only come from this click.
        flags.fill (false);
        circle.mouseDown (UiTest::mouseEvent (circle, c.at));
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (flags[(size_t) i], i == c.sector) << c.name << " sector " << i;
        circle.mouseDown (UiTest::mouseEvent (circle, c.at));
        EXPECT_FALSE (flags[(size_t) c.sector]) << c.name << ": a second click toggles back";
    }

    // All flags are off again after the last case, so flag 0 would turn on if a disabled circle
    // still took the click.
    circle.setEnabled (false);
    circle.mouseDown (UiTest::mouseEvent (circle, { 74, 10 }));
    EXPECT_FALSE (flags[0]) << "disabled";
}

TEST (ZnCircle, LitSectorsAreDrawnFromTheStrip)
{
    std::array<bool, 12> flags {};
    flags[3] = true;
    const auto bg = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_483,
                                                     BinaryDataCommon::temp_binary_data_483Size);
    const auto strip = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_484,
                                                        BinaryDataCommon::temp_binary_data_484Size);
    ZnCircle circle (bg, strip, 12, flags.data(), 30.0);
    circle.setSize (148, 148);
    // Renders the same circle with the flag on and then off, so any difference between the two
    // images comes from the lit sector alone. The flags are read at paint time, and no call is
    // needed to announce the change.
    const auto lit = UiTest::render (circle);
    flags[3] = false;
    const auto dark = UiTest::render (circle);
    // The two sample points lie 56 pixels to the right and left of the centre at 74, at three and
    // nine o'clock.
    EXPECT_NE (lit.getPixelAt (130, 74), dark.getPixelAt (130, 74)) << "sector 3 lit";
    EXPECT_EQ (lit.getPixelAt (18, 74), dark.getPixelAt (18, 74)) << "sector 9 untouched";
}

TEST (ZnFretBoard, PressDragAndReleaseSendNotes)
{
    using M = std::tuple<int, int, int>;
    constexpr int on = ZnCtrlMsg::noteOn, off = ZnCtrlMsg::noteOff;
    struct Case
    {
        const char* name;
        int capo;
        std::vector<juce::Point<float>> path;   // press, drags..., release
        std::vector<M> expected;
    };
    // Used only to work out cell centres while the table is built; each case plays on a fresh
    // board with an empty queue.
    TestFretBoard geometry;
    auto cell = [&] (int fret, int string) { return geometry.cell (fret, string); };
    // Entering another cell releases the old note before the new one starts, so at most one note
    // sounds. A drag point outside the cells or below the capo is ignored and the held note stays,
    // which is why returning to the same cell sends no second note-on. Frets are sent minus the
    // capo: cell 4 with capo 2 becomes 2.
    const Case cases[] = {
        { "press and release", 0, { cell (2, 3), cell (2, 3) }, { M (on, 3, 2), M (off, 3, 2) } },
        { "drag across three strings", 0, { cell (1, 3), cell (1, 2), cell (1, 1), cell (1, 1) },
          { M (on, 3, 1), M (off, 3, 1), M (on, 2, 1), M (off, 2, 1), M (on, 1, 1), M (off, 1, 1) } },
        { "release outside every cell", 0, { cell (3, 0), { -50.0f, -50.0f } }, { M (on, 0, 3), M (off, 0, 3) } },
        { "drag outside keeps the note", 0, { cell (0, 1), { 500.0f, 5.0f }, cell (0, 1) },
          { M (on, 1, 0), M (off, 1, 0) } },
        { "frets relative to the capo", 2, { cell (4, 0), cell (4, 0) }, { M (on, 0, 2), M (off, 0, 2) } },
        { "drag below the capo changes nothing", 2, { cell (3, 0), cell (1, 0), cell (1, 0) },
          { M (on, 0, 1), M (off, 0, 1) } },
        // A press below the capo sends no note-on; its release goes out with a negative fret.
        { "press below the capo", 2, { cell (1, 2), cell (1, 2) }, { M (off, 2, -1) } },
        { "press between cells", 0, { { 10.0f, 1.0f }, { 10.0f, 1.0f } }, {} },
    };
    for (const auto& c : cases)
    {
        TestFretBoard board;
        board.capo = c.capo;
        board.mouseDown (UiTest::mouseEvent (board, c.path.front()));
        // The first point is the press and the last the release, so only those in between become
        // drags; a path of two points has none.
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            board.mouseDrag (UiTest::mouseEvent (board, c.path[i], WidgetTest::left, c.path.front()));
        // No mouse button is held any more at the moment of release, hence the empty modifiers.
        board.mouseUp (UiTest::mouseEvent (board, c.path.back(), juce::ModifierKeys()));
        EXPECT_EQ (summary (board.queue), c.expected) << c.name;
        // Fields that are the same in every case: only a note-on asks to be shown on the
        // fretboard, while a note-off carries the same velocity of 80.
        for (const auto& m : board.queue.messages)
        {
            EXPECT_EQ (m.ext.velocity, 80) << c.name;
            EXPECT_EQ (m.ext.showOnFretboard, m.type == on) << c.name;
            EXPECT_EQ (m.ext.articulation, -1) << c.name << ": otherwise a fresh message";
        }
    }
}

TEST (ZnFretBoard, LeavingTheBoardReleasesTheNote)
{
    TestFretBoard board;
    board.mouseDown (UiTest::mouseEvent (board, board.cell (2, 1)));
    // Leaving the board already sends the note-off. The mouseUp() that follows finds no held note,
    // so exactly two messages are expected.
    board.mouseExit (UiTest::mouseEvent (board, { -5.0f, -5.0f }));
    board.mouseUp (UiTest::mouseEvent (board, { -5.0f, -5.0f }, juce::ModifierKeys()));
    EXPECT_EQ (summary (board.queue),
               (std::vector<std::tuple<int, int, int>> { { ZnCtrlMsg::noteOn, 1, 2 }, { ZnCtrlMsg::noteOff, 1, 2 } }));
}

TEST (ZnFretBoard, DrawsShownNotesUpToFret22)
{
    TestFretBoard board;
    std::atomic<int> position { 1 };
    board.playingPosition = &position;   // markers beyond the five-fret table are skipped
    // A note is drawn if its flag is set and its fret is at most 22: 4 fails on the flag and 23 on
    // the limit.
    for (const auto& [shown, fret] : std::vector<std::pair<bool, int>> { { true, 3 }, { false, 4 }, { true, 22 }, { true, 23 } })
    {
        ZnCtrlExt n;
        n.showOnFretboard = shown;
        n.playFret = fret;
        board.soundingNotes.push_back (n);
    }
    // The image is not looked at; rendering only makes paint() call drawNote(), which fills the
    // list checked below.
    UiTest::render (board);
    EXPECT_EQ (board.drawn, (std::vector<int> { 3, 22 }));
}
