// The tab view: showing the selected track, following the player's cursor
// with the scroll rules, clicks that ask for a jump, and a song replaced
// under the view.
#include "TabViewFixture.h"

using namespace tabview_test;

namespace
{
/** The view alone on a tab player, in a viewport of the viewer's size. */
struct LoneView
{
    // The viewport is 1050 pixels wide, the number behind the scroll positions expected below.
    // Passing false leaves ownership with this struct, where the view is a member.
    LoneView()
    {
        viewport.setBounds (0, 21, 1050, 150);
        viewport.setViewedComponent (&view, false);
    }
    // Detaches the view first, so the viewport does not hold a component that is being destroyed.
    ~LoneView() { viewport.setViewedComponent (nullptr, false); }

    // Calls the handler directly, without the message loop, so its effect can be checked at once.
    // Only x varies; y stays at 60.
    void click (int x) { view.mouseDown (UiTest::mouseEvent (view, { (float) x, 60.0f })); }

    tabplay::PlayerFixture f;
    RecordingController controller;
    juce::Viewport viewport;
    // Declared last because it takes references to the player, the viewport and the controller; it
    // is built after them and destroyed before them.
    ZnTab view { f.player, viewport, controller };
};
} // namespace

TEST (TabView, ShowingATrackSizesTheViewAndCentresItsBeat)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int>> beats;
        int width;
        int jumpMeasure;
        int highlighted, viewX;
    };
    // The expected position is the beat's x less 525, kept between 0 and the width less 1050. For
    // 300 the result is negative and becomes 0; for 4900 it is 4375 and stops at 3950.
    const Case cases[] = {
        { "a beat far in is centred", { { 100, 2000 } }, 5000, 0, 2000, 2000 - 525 },
        { "a beat within half a viewport of the start", { { 100, 300 } }, 5000, 0, 300, 0 },
        { "a beat near the end: the viewport stops there", { { 100, 4900 } }, 5000, 0, 4900, 5000 - 1050 },
        { "no current beat: nothing highlighted, scrolled to 0", { {} }, 3000, -1, -1, 0 },
    };
    for (const auto& c : cases)
    {
        LoneView v;
        EXPECT_FALSE (v.view.showSelectedTrack()) << "no song yet";
        ASSERT_TRUE (v.f.player.install (laidOut (c.beats, c.width), 0, "Shown.gp5"));
        // Beat index 1 is the second x of the measure, which is the one the expected values are
        // worked out from.
        if (c.jumpMeasure >= 0)
            ASSERT_TRUE (v.f.player.jumpToBeat (c.jumpMeasure, 1));
        v.viewport.setViewPosition (700, 0);

        ASSERT_TRUE (v.view.showSelectedTrack()) << c.what;
        EXPECT_EQ (v.view.getWidth(), c.width) << c.what;
        // The scroll bar's thickness is taken from the 150 pixels of the viewport.
        EXPECT_EQ (v.view.getHeight(), 150 - v.viewport.getScrollBarThickness()) << c.what;
        EXPECT_LT (v.view.getHeight(), 150) << "the scroll bar never covers the staff";
        EXPECT_EQ (v.view.getCurrentBeatX(), c.highlighted) << c.what;
        EXPECT_EQ (v.viewport.getViewPositionX(), c.viewX) << c.what;
    }
}

TEST (TabView, ClicksPostAJumpToTheFirstBeatWithinSevenPixels)
{
    // Measure 1 has no beats.
    LoneView v;
    // Beats 100 and 114, and 200 and 214, are 14 apart, so 107 and 207 are exactly 7 from both
    // neighbours. The empty measure must be passed over but still counted: the beat at 214 is in
    // measure 2.
    ASSERT_TRUE (v.f.player.install (laidOut ({ { 100, 114, 200 }, {}, { 214, 300 } }, 400), 0, "Click.gp5"));
    ASSERT_TRUE (v.view.showSelectedTrack());

    struct Case { int x; int measure, beat; const char* what; };
    const Case cases[] = {
        { 100, 0, 0, "on a beat" },
        { 93, 0, 0, "7 px left" },
        { 121, 0, 1, "7 px right" },
        { 107, 0, 0, "7 px from two beats of one measure: the earlier" },
        { 207, 0, 2, "7 px from two beats of two measures: the earlier measure" },
        { 208, 2, 0, "8 px from one, 6 from the other" },
        { 92, -1, -1, "8 px left of every beat" },
        { 122, -1, -1, "8 px right of every beat" },
        { 150, -1, -1, "between beats" },
    };
    for (const auto& c : cases)
    {
        v.click (c.x);
        // Reading empties the controller's queue, so the next case sees only its own click.
        const auto posted = v.controller.posted();
        if (c.measure < 0)
        {
            EXPECT_TRUE (posted.empty()) << c.what;
            continue;
        }
        ASSERT_EQ (posted.size(), 1u) << c.what;
        // 20 is the message that asks for a jump; the view only posts it and does not move the
        // player itself.
        EXPECT_EQ (posted[0].type, 20) << c.what;
        EXPECT_EQ (posted[0].ext.expression.measure, c.measure) << c.what;
        EXPECT_EQ (posted[0].ext.expression.beat, c.beat) << c.what;
    }
}

TEST (TabView, NothingIsDrawnOrClickedWithoutTheSelectedTrack)
{
    LoneView v;
    v.click (100);
    EXPECT_TRUE (v.controller.posted().empty()) << "no song";

    auto s = laidOut ({ { 100, 130 } }, 400);
    // A copy of the first track has its beats at the same x, so a click that posts nothing is
    // explained by the selection and not by the position.
    s->tracks.push_back (s->tracks[0]);
    ASSERT_TRUE (v.f.player.install (std::move (s), 0, "Two tracks.gp5"));
    ASSERT_TRUE (v.view.showSelectedTrack());
    v.click (100);
    EXPECT_EQ (v.controller.posted().size(), 1u);

    // The player selects the other track; the view still shows the first.
    v.f.engine.setParameterFromAudio (339, 1.0f);
    ASSERT_EQ (v.f.player.getTrackIndex(), 1);
    v.click (100);
    EXPECT_TRUE (v.controller.posted().empty()) << "the shown track is not the selected one";
    // Following must not highlight a beat of a track that is not shown, so the highlight goes away
    // and the view stays at 0.
    v.view.followPlayer();
    EXPECT_EQ (v.view.getCurrentBeatX(), -1);
    EXPECT_EQ (v.viewport.getViewPositionX(), 0);

    // Taking the selected track again brings clicks back.
    ASSERT_TRUE (v.view.showSelectedTrack());
    EXPECT_EQ (v.view.getShownTrack(), v.f.player.getTrack().get());
    v.click (130);
    EXPECT_EQ (v.controller.posted().size(), 1u);
}

TEST (TabView, ASongReplacedUnderTheViewIsRetakenBeforePaintClickAndFollow)
{
    // Each action is the first thing the view does after the song was replaced, so each has to
    // notice the change by itself.
    struct Case { const char* what; std::function<void (LoneView&)> act; };
    const Case cases[] = {
        { "paint", [] (LoneView& v) { UiTest::render (v.view); } },
        { "click", [] (LoneView& v) { v.click (500); } },
        { "follow", [] (LoneView& v) { v.view.followPlayer(); } },
    };
    for (const auto& c : cases)
    {
        LoneView v;
        ASSERT_TRUE (v.f.player.install (laidOut ({ { 100, 130 } }, 400), 0, "Old.gp5"));
        ASSERT_TRUE (v.view.showSelectedTrack());
        // A weak reference does not keep the song alive, so it shows when the last owner lets go.
        std::weak_ptr<const ZnTabSong> old = v.f.player.shareSong();

        ASSERT_TRUE (v.f.player.install (laidOut ({ { 500, 530 }, { 900 } }, 2000), 0, "New.gp5"));
        // The player has already dropped the old song here; it lives on through the view alone, so
        // the view's pointers into it stay valid until it is retaken.
        EXPECT_FALSE (old.expired()) << c.what << ": the view's reference keeps the shown song";
        c.act (v);
        EXPECT_TRUE (old.expired()) << c.what << ": the view let go of the replaced song";
        EXPECT_EQ (v.view.getShownSong(), v.f.player.getSong().get()) << c.what;
        EXPECT_EQ (v.view.getShownTrack(), v.f.player.getTrack().get()) << c.what;
        // The highlight is on the new song's first beat; the old one had its beats at 100 and 130.
        EXPECT_EQ (v.view.getCurrentBeatX(), 500) << c.what;
        // The width is checked only after messages have run, since the resize need not happen
        // inside the action itself.
        UiTest::pumpMessages (20);
        EXPECT_EQ (v.view.getWidth(), 2000) << c.what << ": sized for the new track";
    }
    // The click read the new song's beats.
    LoneView v;
    ASSERT_TRUE (v.f.player.install (laidOut ({ { 100, 130 } }, 400), 0, "Old.gp5"));
    ASSERT_TRUE (v.view.showSelectedTrack());
    ASSERT_TRUE (v.f.player.install (laidOut ({ { 500, 530 }, { 900 } }, 2000), 0, "New.gp5"));
    // 900 lies outside the old track, which was 400 wide, and matches the only beat of the new
    // song's second measure.
    v.click (900);
    const auto posted = v.controller.posted();
    ASSERT_EQ (posted.size(), 1u);
    EXPECT_EQ (posted[0].ext.expression.measure, 1);
}

//==============================================================================
// Through the processor: its blocks drive the player, the view follows.

TEST (TabView, FollowingWhilePlayingScrollsAsTheRulesSay)
{
    // The viewport is 1050 px wide; half of it is 525.
    struct Case
    {
        const char* what;
        int viewX;      // before the beat
        int beatX;      // the beat that sounds
        int width;      // of the track
        int expected;   // view position after the follow step
    };
    // A beat 20 pixels from an edge makes the view scroll and one 50 pixels away does not.
    // Scrolling centres the beat: 1030 - 525 = 505. With a width of 1400 the last possible
    // position is 350, so it stops there, and 120 - 525 falls below 0 and gives 0.
    const Case cases[] = {
        { "20 px from the right edge with room after it: centred", 0, 1030, 3000, 1030 - 525 },
        { "20 px from the right edge near the end: stopped at the end", 0, 1030, 1400, 1400 - 1050 },
        { "50 px inside both edges: no scroll", 200, 250, 3000, 200 },
        { "50 px from the right edge: no scroll", 0, 1000, 3000, 0 },
        { "past the left edge: centred", 1000, 990, 3000, 990 - 525 },
        { "near the left edge close to the start: back to 0", 100, 120, 3000, 0 },
    };
    ProcessorTabView t;
    for (const auto& c : cases)
    {
        // Two beats, so that the tested one is reached by playing on from the beat before it.
        ASSERT_TRUE (t.player().install (laidOut ({ { c.beatX - 30, c.beatX } }, c.width), 0, "Follow.gp5"));
        t.viewer.trackSelected();

        t.post (18);   // Play
        ASSERT_TRUE (t.playUntil (0, 0)) << c.what;
        t.view().followPlayer();
        EXPECT_EQ (t.view().getCurrentBeatX(), c.beatX - 30) << c.what;

        // Set after the first beat was followed and before the second sounds, so the next follow
        // step starts from exactly this position.
        t.viewport().setViewPosition (c.viewX, 0);
        ASSERT_TRUE (t.playUntil (0, 1)) << c.what;
        t.view().followPlayer();
        EXPECT_EQ (t.view().getCurrentBeatX(), c.beatX) << c.what;
        EXPECT_EQ (t.viewport().getViewPositionX(), c.expected) << c.what;

        t.post (19);   // Stop
        // Posted messages take effect when a block runs. The processor is shared by all cases, so
        // it has to be stopped before the next song is installed.
        t.block();
        ASSERT_FALSE (t.player().isPlaying());
    }
}

TEST (TabView, AClickedBeatIsHighlightedAfterTheNextBlock)
{
    ProcessorTabView t;
    ASSERT_TRUE (t.player().install (laidOut ({ { 100, 130, 160 }, { 230, 260 } }, 600), 0, "Click.gp5"));
    t.viewer.trackSelected();
    EXPECT_EQ (t.view().getCurrentBeatX(), 100);

    // 263 is 3 pixels from the beat at 260, the second of measure 1.
    t.view().mouseDown (UiTest::mouseEvent (t.view(), { 263.0f, 10.0f }));
    // The click has only posted its message, so following still finds the old cursor.
    t.view().followPlayer();
    EXPECT_EQ (t.view().getCurrentBeatX(), 100) << "the jump waits for the block";
    t.block();
    t.view().followPlayer();
    EXPECT_EQ (t.view().getCurrentBeatX(), 260);

    // While playing the jump restarts from the clicked beat.
    t.post (18);
    // Playing starts from the beat clicked before, not from the start of the song.
    ASSERT_TRUE (t.playUntil (1, 1));
    // 125 is 5 pixels from the beat at 130 and 25 from the one at 100.
    t.view().mouseDown (UiTest::mouseEvent (t.view(), { 125.0f, 10.0f }));
    t.block();
    t.view().followPlayer();
    EXPECT_EQ (t.view().getCurrentBeatX(), 130);
    EXPECT_TRUE (t.player().isPlaying());
    t.post (19);
    t.block();
}

TEST (TabView, ASongWithAnEmptyMeasureAndAStrayTieReloadsAndFollows)
{
    // Measure 1 has no beats; the last beat's tie names a measure that does
    // not exist.
    const std::vector<std::vector<int>> layout { { 100, 130 }, {}, { 200, 230 } };
    ProcessorTabView t;
    ASSERT_TRUE (t.player().install (laidOut (layout, 400), 0, "Stray.gp5"));
    t.viewer.songLoaded();
    t.viewer.trackSelected();

    struct Case { const char* what; int jumpMeasure; int restoredX; };
    // The jump goes to beat 1 of measure 2, yet 200 is the x of its beat 0: a reload returns to
    // the start of the remembered measure, not to the beat.
    const Case cases[] = {
        { "the measure played last is kept", 2, 200 },
        { "a remembered measure without beats gives the first with beats", 1, 100 },
    };
    for (const auto& c : cases)
    {
        auto mark = t.player().getReloadMark();
        if (c.jumpMeasure == 2)
        {
            t.post (20, 2, 1);
            t.block();
            mark = t.player().getReloadMark();
            EXPECT_EQ (mark.measure, 2);
        }
        else
        {
            // Written into the mark by hand, because measure 1 has no beat that could be jumped
            // to.
            mark.measure = c.jumpMeasure;
        }

        // Reload: the same file again, then the remembered position.
        ASSERT_TRUE (t.player().install (laidOut (layout, 400), 0, "Stray.gp5"));
        // Must follow install(), since the position is looked up in the newly installed song.
        ASSERT_TRUE (t.player().restorePosition (mark));
        t.block();
        t.view().followPlayer();
        t.viewer.trackSelected();
        EXPECT_EQ (t.view().getCurrentBeatX(), c.restoredX) << c.what;
        UiTest::render (t.viewer);
    }

    // Played through to the end, following and painting every beat.
    t.post (21);
    t.post (18);
    struct Beat { int measure, beat, x; };
    // Measure 1 is missing from the list: after beat 1 of measure 0 the cursor goes straight to
    // measure 2. Painting at each stop also draws the beat at 230, whose tie points to measure
    // 999.
    for (const Beat b : { Beat { 0, 0, 100 }, Beat { 0, 1, 130 }, Beat { 2, 0, 200 }, Beat { 2, 1, 230 } })
    {
        ASSERT_TRUE (t.playUntil (b.measure, b.beat));
        t.view().followPlayer();
        EXPECT_EQ (t.view().getCurrentBeatX(), b.x);
        UiTest::render (t.viewer);
    }
    // The limit turns a song that never ends into a failed check instead of an endless loop.
    for (int k = 0; k < 400 && t.player().isPlaying(); ++k)
        t.block();
    EXPECT_FALSE (t.player().isPlaying()) << "the song ended";
    t.view().followPlayer();
    // After the end the cursor is back on the song's first beat.
    EXPECT_EQ (t.view().getCurrentBeatX(), 100);
}
