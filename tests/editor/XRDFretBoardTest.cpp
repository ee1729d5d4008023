// The header's fretboard view: marker layer, note symbols, harmonics overlay,
// strings, capo and clicked notes, on the real parameter list and controller.
#include "ui/WidgetTestSupport.h"

#include "editor/XRDFretBoard.h"
#include "editor/XRDFretTables.h"
#include "plugin/VQLocalPluginController.h"
#include "plugin/ZnGuiUpdateTarget.h"
#include "resources/BinaryDataLocal.h"

#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

/** Records the messages the audio side delivers to the voices. */
struct RecordingInstrument : NullInstrument
{
    // Keeps a copy of each message in order of arrival, so a test can read them after the
    // controller's drain has returned.
    void configVoices (ZnCtrlMsg& m) override { delivered.push_back (m); }
    std::vector<ZnCtrlMsg> delivered;
};

/** The editor's share of the controller's poll, for the view alone. */
struct FretBoardFlags : ZnGuiUpdateTarget
{
    // Passes each of the three flags to the view call that serves it. The note list matters for
    // the first one alone; the capo and articulation cases make the view read its state again.
    void guiFlagRaised (int flag, const std::vector<ZnCtrlExt>& notes) override
    {
        if (view == nullptr)
            return;
        if (flag == ZnPluginController::fretboardNotesChanged)
            view->updateSoundingNotes (notes);
        else if (flag == ZnPluginController::playingPositionChanged)
            view->refreshCapo();
        else if (flag == ZnPluginController::articulationChanged)
            view->repaint();
    }
    // Not owned. It stays null until the fixture has built the view, hence the check above.
    XRDFretBoard* view = nullptr;
};

/** A controller whose open editor is the flags target above. */
struct TestController : VQLocalPluginController
{
    // The controller's processGuiUpdate delivers raised flags to this target, which is how a test
    // polls without an editor.
    ZnGuiUpdateTarget* activeEditorTarget() override { return &flags; }
    FretBoardFlags flags;
};

juce::Image neckBackground()
{
    // The editor's picture is cut to the board's rectangle, so the view gets just the part of the
    // background that lies under it.
    const auto editorBackground = juce::ImageCache::getFromMemory (BinaryDataLocal::temp_binary_data_5,
                                                                   BinaryDataLocal::temp_binary_data_5Size);
    return editorBackground.getClippedImage (XRDFretTables::fretBoardBound());
}

/** A sounding-note entry as the controller keeps it. */
ZnCtrlExt note (int group, int string, int fret, bool shown = true)
{
    // The group id travels in the articulation field; symbolItemFor later turns it into a picture
    // number.
    ZnCtrlExt n;
    n.articulation = group;
    n.playString = string;
    n.playFret = fret;
    n.showOnFretboard = shown;
    return n;
}

/** The view in its place in the header, on a parameter list whose dispatch
    reaches a controller. */
struct FretBoardFixture
{
    FretBoardFixture()
    {
        // The list and the instrument are connected before the view exists, and the flags target
        // learns of the view last, so a poll cannot reach a half-built one.
        list().dispatchTargets_ = &controller;
        controller.instrument = &instrument;
        view = std::make_unique<XRDFretBoard> (neckBackground(), list(), &controller);
        // These bounds start at (205, 140) in the header. The tables hold header coordinates, so
        // expected view positions in the tests below subtract those two numbers.
        view->setBounds (XRDFretTables::fretBoardBound());
        view->setVisible (true);
        controller.flags.view = view.get();
    }

    XRDParameterList& list() { return *parameters.list; }

    /** Sets the raw state the layer reads, as a paint may meet it. */
    void setState (int position, int logic, int capo)
    {
        // Stored directly, not through setParameter, so no poll is needed and pairs such as
        // position 16 under logic 0 can be set. The capo is kept by the view itself and is
        // therefore handed over by a call.
        list().positionState().store (position);
        list().capoLogic_.store (logic);
        view->setCapo (capo);
    }

    /** The centre of the fret cell of (fret, string), in view coordinates. */
    static juce::Point<float> cell (int fret, int string)
    {
        // The rows of fretY_ are the borders between strings, counted from the top, while strings
        // count from the bottom. String 0 lies between rows 3 and 4, string 3 between rows 0 and
        // 1. The result is the mean of the two borders and of the fret's left and right edges,
        // moved into the view.
        const auto& y = XRDFretTables::fretY_;
        const float x = (float) (XRDFretTables::fretXL_[(size_t) fret] + XRDFretTables::fretXR_[(size_t) fret]) / 2.0f;
        const float yc = (float) (y[(size_t) (3 - string)][(size_t) fret] + y[(size_t) (4 - string)][(size_t) fret]) / 2.0f;
        return { x - (float) XRDFretTables::boundsX, yc - (float) XRDFretTables::boundsY };
    }

    ParameterListFixture parameters;
    RecordingInstrument instrument;
    TestController controller;
    std::unique_ptr<XRDFretBoard> view;
};

/** Checks that the marker layer's visible pixels are exactly the given
    images: each rectangle holds some, and none lies outside all of them. */
::testing::AssertionResult drawnExactlyIn (const juce::Image& layer, const std::vector<Rect>& images)
{
    int stray = 0;
    std::vector<int> seen (images.size(), 0);
    for (int y = 0; y < layer.getHeight(); ++y)
        for (int x = 0; x < layer.getWidth(); ++x)
        {
            // Pixels with an alpha below 32 count as empty, so the faint rim of a smoothed image
            // is not taken for a stray one.
            if (layer.getPixelAt (x, y).getAlpha() < 32)
                continue;
            bool inside = false;
            for (size_t i = 0; i < images.size(); ++i)
                if (images[i].contains (x, y))
                {
                    // No break here: a pixel where two images overlap counts for both, so neither
                    // is reported as missing.
                    ++seen[i];
                    inside = true;
                }
            stray += inside ? 0 : 1;
        }
    auto result = ::testing::AssertionSuccess();
    bool ok = stray == 0;
    std::ostringstream why;
    if (stray != 0)
        why << stray << " pixels drawn outside the expected images; ";
    // An image that was not drawn is reported along with the stray pixels, so one failure message
    // shows both sides of a shifted picture.
    for (size_t i = 0; i < images.size(); ++i)
        if (seen[i] == 0)
        {
            ok = false;
            why << "nothing drawn at " << images[i].toString() << "; ";
        }
    return ok ? result : ::testing::AssertionFailure() << why.str();
}
} // namespace

TEST (XRDFretBoard, MarkerLayerFollowsPositionLogicAndCapo)
{
    // The low marker stands at position P, the high one at P + 4 under logic 1 and P + 9 under
    // logic 0, no further than fret 22. The number is P minus the capo, so position 3 with capo 5
    // reads "-2". The badge is centred between the markers: for 256 and 400 the middle is 328, and
    // 6 less gives 322, since the badge is 20 wide and a marker 8.
    struct Case
    {
        const char* name;
        int position, logic, capo;
        juce::Point<int> low, high, badge;
        const char* number;
        bool capoShown;
        juce::Point<int> capoAt;
    };
    // View at (205, 140): edge markers at y 19, badge at y 13, capo marker at y 32.
    const Case cases[] = {
        { "span of 5 frets", 5, 1, 0, { 256, 19 }, { 400, 19 }, { 322, 13 }, "5", false, {} },
        { "span of 10 frets", 5, 0, 0, { 256, 19 }, { 539, 19 }, { 391, 13 }, "5", false, {} },
        { "capo above the position", 3, 1, 5, { 171, 19 }, { 332, 19 }, { 245, 13 }, "-2", true, { 256, 32 } },
        { "capo 7", 7, 1, 7, { 332, 19 }, { 460, 19 }, { 390, 13 }, "0", true, { 332, 32 } },
        { "top position, span of 5", 18, 1, 0, { 625, 19 }, { 694, 19 }, { 653, 13 }, "18", false, {} },
        // Between a new logic and the new position: P + 9 clamped to fret 22.
        { "position 14 under logic 0", 14, 0, 0, { 539, 19 }, { 694, 19 }, { 610, 13 }, "14", false, {} },
        { "position 16 under logic 0", 16, 0, 2, { 585, 19 }, { 694, 19 }, { 633, 13 }, "14", true, { 125, 32 } },
    };
    FretBoardFixture f;
    for (const auto& c : cases)
    {
        f.setState (c.position, c.logic, c.capo);
        // The computed layout is checked first and the painted pixels after it, so a failure tells
        // wrong geometry from wrong drawing.
        const auto m = f.view->markerLayout();
        EXPECT_EQ (m.lowEdge, c.low) << c.name;
        EXPECT_EQ (m.highEdge, c.high) << c.name;
        EXPECT_EQ (m.badge, c.badge) << c.name;
        EXPECT_EQ (m.numberArea, Rect (c.badge.x, 18, 20, 12)) << c.name;
        EXPECT_EQ (m.number, c.number) << c.name;
        EXPECT_EQ (m.capoShown, c.capoShown) << c.name;
        if (c.capoShown)
        {
            EXPECT_EQ (m.capoMarker, c.capoAt) << c.name;
        }

        // The number needs no rectangle of its own: its area, y 18 to 30, lies inside the badge, y
        // 13 to 33.
        std::vector<Rect> drawn { { c.low.x, c.low.y, 8, 8 }, { c.high.x, c.high.y, 8, 8 }, { c.badge.x, c.badge.y, 20, 20 } };
        if (c.capoShown)
            drawn.push_back ({ c.capoAt.x, c.capoAt.y, 9, 72 });
        EXPECT_TRUE (drawnExactlyIn (UiTest::render (*f.view->getMarkerLayer()), drawn)) << c.name;
    }
}

TEST (XRDFretBoard, CapoIsClampedToTheNeck)
{
    FretBoardFixture f;
    // The limits are 0 and 22, and a request outside them moves to the nearer one. Capo 0 stands
    // for no capo, so the marker is hidden there.
    const std::pair<int, int> cases[] = { { -3, 0 }, { 0, 0 }, { 22, 22 }, { 23, 22 }, { 40, 22 } };
    for (const auto& [requested, kept] : cases)
    {
        f.view->setCapo (requested);
        EXPECT_EQ (f.view->getCapo(), kept) << requested;
        EXPECT_EQ (f.view->markerLayout().capoShown, kept > 0) << requested;
    }
    f.view->setCapo (40);
    // Fret 22 is centred at x 909 in the header; 10 to the left and less the view's 205 gives 694,
    // where the high edge marker stands at that fret too.
    EXPECT_EQ (f.view->markerLayout().capoMarker, juce::Point<int> (909 - 10 - 205, 32));
}

TEST (XRDFretBoard, NoteSymbolsByGroupId)
{
    struct Case
    {
        int group, item;
    };
    // Each run's ends and the ids just outside them.
    const Case cases[] = {
        { -1, -1 }, { 4, -1 }, { 5, 132 }, { 8, 132 }, { 9, -1 }, { 16, -1 }, { 17, 129 }, { 20, 129 },
        { 21, 130 }, { 24, 130 }, { 25, 132 }, { 28, 132 }, { 29, 133 }, { 32, 133 }, { 33, 134 }, { 36, 134 },
        { 37, -1 }, { 38, 134 }, { 39, 134 }, { 40, -1 }, { 45, -1 }, { 46, 137 }, { 49, 137 }, { 50, -1 },
        { 53, -1 }, { 54, 139 }, { 57, 139 }, { 58, 143 }, { 59, 143 }, { 60, -1 }, { 65, -1 }, { 66, 143 },
        { 67, 143 }, { 68, 144 }, { 71, 144 }, { 72, 150 }, { 75, 150 }, { 76, 151 }, { 79, 151 }, { 80, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (XRDFretBoard::symbolItemFor (c.group), c.item) << "group " << c.group;
}

TEST (XRDFretBoard, SoundingNotesDrawnAtTheirCells)
{
    using N = ZnCtrlExt;
    struct Case
    {
        const char* name;
        std::vector<N> notes;
        std::vector<XRDFretBoard::MarkerLayout::Symbol> expected;
    };
    // A symbol's corner is the fret's centre less 11 and the mean of the two string borders less
    // 5, then less the view's origin. For string 1 at fret 12 that is 703 - 216 = 487 and 217 -
    // 145 = 72. Notes off the neck are left out, not clamped as the capo is.
    const Case cases[] = {
        // Between rows 2 and 3 at fret 12: x 703 - 11 - 205, y (209 + 225) / 2 - 5 - 140.
        { "diamond, string 1, fret 12", { note (22, 1, 12) }, { { 130, { 487, 72 } } } },
        { "dot, string 0, fret 22", { note (76, 0, 22) }, { { 151, { 693, 90 } } } },
        { "two bars, string 3, fret 0", { note (5, 3, 0) }, { { 132, { 17, 45 } } } },
        { "group without a symbol", { note (40, 1, 12) }, {} },
        { "shown flag clear", { note (22, 1, 12, false) }, {} },
        { "fret 23 skipped", { note (22, 1, 23) }, {} },
        { "negative fret skipped", { note (22, 1, -1) }, {} },
        { "string outside 0..3 skipped", { note (22, 4, 5) }, {} },
        { "list order kept", { note (58, 2, 3), note (40, 0, 1), note (17, 0, 7) },
          { { 143, { 386 - 11 - 205, (195 + 207) / 2 - 145 } }, { 129, { 547 - 11 - 205, (222 + 235) / 2 - 145 } } } },
    };
    FretBoardFixture f;
    // Position 0, logic 1 and capo 0 give two edge markers and a badge but no capo marker. These
    // three stay the same through the cases, so they are measured once, before any note is set.
    f.setState (0, 1, 0);
    const auto markersOnly = f.view->markerLayout();
    for (const auto& c : cases)
    {
        // Each call replaces the whole list, so symbols of the case before must be gone; one left
        // behind would count as stray pixels.
        f.view->updateSoundingNotes (c.notes);
        const auto m = f.view->markerLayout();
        // The loop below indexes the symbols by the expected count, so a shorter list has to end
        // the test here.
        ASSERT_EQ (m.symbols.size(), c.expected.size()) << c.name;
        std::vector<Rect> drawn { { markersOnly.lowEdge.x, 19, 8, 8 }, { markersOnly.highEdge.x, 19, 8, 8 },
                                  { markersOnly.badge.x, 13, 20, 20 } };
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (m.symbols[i].item, c.expected[i].item) << c.name;
            EXPECT_EQ (m.symbols[i].topLeft, c.expected[i].topLeft) << c.name;
            // The expected symbols begin at y 45 or lower down and the badge ends at 33, so marker
            // pixels cannot stand in for a missing symbol.
            drawn.push_back ({ c.expected[i].topLeft.x, c.expected[i].topLeft.y, 10, 10 });
        }
        EXPECT_TRUE (drawnExactlyIn (UiTest::render (*f.view->getMarkerLayer()), drawn)) << c.name;
    }
}

TEST (XRDFretBoard, HarmonicsOverlayOnlyAtArticulation84)
{
    FretBoardFixture f;
    f.setState (0, 1, 0);
    // The overlay's place in the header, moved into the view: (157, 48), 333 wide and 39 high.
    const Rect overlay (362 - 205, 188 - 140, 333, 39);
    const juce::Colour blue (0xff00b0ec);
    auto& articulation = f.list().articulationState();
    // Both neighbours of 84 are tried, and 84 comes a second time at the end to show that the
    // overlay returns after it was off.
    for (int a : { 83, 84, 85, 90, 84 })
    {
        articulation.store (a);
        const auto img = UiTest::render (*f.view);
        EXPECT_EQ (f.view->isHarmonicsOverlayShown(), a == 84) << a;
        const int inside = UiTest::countPixelsNear (img, overlay, blue, 30);
        if (a == 84)
        {
            EXPECT_GT (inside, 20) << a;
        }
        else
        {
            EXPECT_EQ (inside, 0) << a;
        }
        // Everything below y 87, the overlay's lower edge, must be free of its colour at each
        // articulation, 84 included.
        EXPECT_EQ (UiTest::countPixelsNear (img, img.getBounds().withTrimmedTop (overlay.getBottom()), blue, 30), 0) << a;
    }
}

TEST (XRDFretBoard, StringsVibrateFromTheSoundingList)
{
    struct Case
    {
        const char* name;
        std::vector<ZnCtrlExt> notes;
        std::array<bool, 4> vibrating;
    };
    // Each entry sets its string's state from its shown flag, so with two notes on string 2 the
    // later, hidden one leaves the string still. The fret and the group do not matter to these
    // results.
    const Case cases[] = {
        { "one string", { note (76, 1, 3) }, { false, true, false, false } },
        { "two strings", { note (76, 0, 3), note (22, 3, 12) }, { true, false, false, true } },
        { "a hidden note keeps its string still", { note (76, 2, 3, false) }, { false, false, false, false } },
        { "the last note of a string decides", { note (76, 2, 3), note (76, 2, 5, false) }, { false, false, false, false } },
        { "strings outside 0..3 ignored", { note (76, -1, 3), note (76, 4, 3) }, { false, false, false, false } },
        { "an empty list stops all", {}, { false, false, false, false } },
    };
    FretBoardFixture f;
    for (const auto& c : cases)
    {
        // Start from all vibrating, so that clearing is seen.
        f.view->updateSoundingNotes ({ note (76, 0, 1), note (76, 1, 1), note (76, 2, 1), note (76, 3, 1) });
        // The new list also decides for strings it does not mention: they stop, as the empty list
        // shows for all four.
        f.view->updateSoundingNotes (c.notes);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (f.view->getString (s)->vibrating, c.vibrating[(size_t) s]) << c.name << ", string " << s;
    }
}

TEST (XRDFretBoard, StringsAndMarkerLayerPlacedAndTransparentToClicks)
{
    FretBoardFixture f;
    // Strings run from the bottom up, string 0 having the largest y. Neighbouring rectangles
    // overlap, string 0 covering y 79 to 106 and string 1 y 67 to 86, so a string's rectangle does
    // not identify the string under the mouse.
    const Rect expected[] = { { 33, 79, 925, 27 }, { 33, 67, 925, 19 }, { 33, 52, 925, 16 }, { 33, 32, 925, 24 } };
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (f.view->getString (s)->getBounds(), expected[s]) << s;
        EXPECT_EQ (f.view->getString (s)->getParentComponent(), f.view.get());
        // getComponentAt gives the front component that accepts the mouse. Getting the view itself
        // shows that neither the string nor the marker layer above it takes the click.
        EXPECT_EQ (f.view->getComponentAt (expected[s].getCentre()), f.view.get()) << "string " << s << " takes a click";
    }
    EXPECT_EQ (f.view->getMarkerLayer()->getBounds(), f.view->getLocalBounds());
    // JUCE paints children in index order, so the last index is the front one.
    EXPECT_EQ (f.view->getIndexOfChildComponent (f.view->getMarkerLayer()), f.view->getNumChildComponents() - 1)
        << "the marker layer lies above the strings";

    // Placed elsewhere, the children keep their places on the neck.
    f.view->setTopLeftPosition (215, 150);
    // The view moved by (10, 10), so its children go back by as much and stay on the same header
    // pixels; the low marker's y goes from 19 to 9 for the same reason.
    EXPECT_EQ (f.view->getString (0)->getBounds(), expected[0].translated (-10, -10));
    EXPECT_EQ (f.view->markerLayout().lowEdge.y, 9);
}

TEST (XRDFretBoard, ClickedFretCountsFromTheCapoOfParameter18)
{
    FretBoardFixture f;
    // Presses and releases at the centre of a cell, then drains the queue the way the audio side
    // would. The messages are copied out and cleared, so each click returns just its own note-on
    // and note-off.
    auto click = [&f] (int fret, int string)
    {
        const auto at = FretBoardFixture::cell (fret, string);
        f.view->mouseDown (UiTest::mouseEvent (*f.view, at));
        f.view->mouseUp (UiTest::mouseEvent (*f.view, at, juce::ModifierKeys()));
        f.controller.processProcUpdate();   // the audio thread's drain
        auto delivered = f.instrument.delivered;
        f.instrument.delivered.clear();
        return delivered;
    };

    auto sent = click (9, 2);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].type, ZnCtrlMsg::noteOn);
    EXPECT_EQ (sent[0].ext.string, 2);
    // With no capo the sent fret equals the clicked one.
    EXPECT_EQ (sent[0].ext.fret, 9);
    EXPECT_EQ (sent[1].type, ZnCtrlMsg::noteOff);

    // A host change of the capo: the view follows at the poll that serves flag 16.
    f.list().setParameter (M_Capo, 7.0f);
    EXPECT_EQ (f.view->getCapo(), 0) << "not before the poll";
    // The parameter change does no more than raise the flag; processGuiUpdate then calls
    // refreshCapo through the flags target.
    EXPECT_TRUE (f.controller.isGuiFlagRaised (ZnPluginController::playingPositionChanged));
    f.controller.processGuiUpdate();
    EXPECT_EQ (f.view->getCapo(), 7);
    const auto m = f.view->markerLayout();
    EXPECT_TRUE (m.capoShown);
    EXPECT_EQ (m.capoMarker, juce::Point<int> (547 - 10 - 205, 32));
    // Position was not set in this test, so the expected number is worked out from the list's
    // current value.
    EXPECT_EQ (m.number, juce::String (f.list().positionState().load() - 7));

    sent = click (9, 2);
    ASSERT_EQ (sent.size(), 2u);
    // The fret sent is counted from the capo, 9 - 7 = 2, though the click hits the same cell as
    // before.
    EXPECT_EQ (sent[0].ext.fret, 2) << "fret 9 above a capo at 7";

    // A loaded state lowering the capo reaches the view the same way.
    f.list().setParameter (M_Capo, 0.0f);
    f.controller.processGuiUpdate();
    EXPECT_EQ (f.view->getCapo(), 0);
    EXPECT_FALSE (f.view->markerLayout().capoShown);
}

TEST (XRDFretBoard, SoundingNotesArriveThroughThePoll)
{
    FretBoardFixture f;
    ZnCtrlMsg on;
    on.type = ZnCtrlMsg::noteOn;
    on.ext = note (22, 1, 12);
    // The controller keeps the list of sounding notes and this call adds to it. The view hears of
    // it only through the flag, raised by hand here, and the poll that follows.
    f.controller.notifyUiNoteUpdate (on);
    f.controller.raiseGuiFlag (ZnPluginController::fretboardNotesChanged);
    f.controller.processGuiUpdate();
    EXPECT_TRUE (f.view->getString (1)->vibrating);
    ASSERT_EQ (f.view->markerLayout().symbols.size(), 1u);

    // The note-off is a copy with another type, so its string, fret and group match the entry it
    // has to remove.
    ZnCtrlMsg off = on;
    off.type = ZnCtrlMsg::noteOff;
    f.controller.notifyUiNoteUpdate (off);
    f.controller.raiseGuiFlag (ZnPluginController::fretboardNotesChanged);
    f.controller.processGuiUpdate();
    EXPECT_FALSE (f.view->getString (1)->vibrating);
    EXPECT_TRUE (f.view->markerLayout().symbols.empty());
}

TEST (XRDFretBoard, GoldenImage)
{
    FretBoardFixture f;
    // Puts the edge markers at frets 5 and 9, the number 2 in the badge and the capo marker at
    // fret 3, so the picture covers each kind of marker.
    f.setState (5, 1, 3);
    f.list().articulationState().store (84);
    // Four groups with four different symbols, one on each string, drawn together with the
    // harmonics overlay.
    f.view->updateSoundingNotes ({ note (22, 1, 7), note (76, 0, 5),
                                   note (58, 3, 9), note (29, 2, 6) });
    // Has to follow updateSoundingNotes, which has just set all four strings vibrating.
    for (int s = 0; s < 4; ++s)
        f.view->getString (s)->vibrating = false;   // frame 0 everywhere: a still picture
    EXPECT_TRUE (UiTest::matchesGolden (UiTest::render (*f.view), "fretboard-view"));
}
