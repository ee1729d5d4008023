// The delay view driven by the mouse: adding instances on the fan, moving
// them, removing them, the strip that follows the selection, the grid,
// tempo sync and send lock, and the echo levels its timer hands to the
// echo display.
#include "EQViewFixture.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/XRDParametersEnum.h"
#include "fxui/ZnDelayUIV1.h"

#include <cmath>

using namespace eq_view_test;

namespace
{
// Parameter ids of instance n, counted from 0, with six instances to a group: instance 2 has
// activated 125, enabled 131, time 137 and pan 149. Labels on the screen count from 1.
constexpr int activated (int n) { return 123 + n; }
constexpr int enabled (int n) { return 129 + n; }
constexpr int timeOf (int n) { return 135 + n; }
constexpr int panOf (int n) { return 147 + n; }

// Switches the page to its delay tab by a click and clears the log afterwards, so a test starts
// with no entries from the switch.
struct DelayFixture : EQViewFixture
{
    DelayFixture()
    {
        click (page->getTabButton (ZnFXPanelV1::delay), { 18, 17 });
        processor->log.clear();
    }

    ZnDelayUIV1& view() { return page->getDelayView(); }
    PointsPanel& fan() { return view().pointsPanel; }
    ZnDelayV1& delay() { return processor->fxModule.delay; }

    /** Exactly the instances in set (0-based) activated, from outside. */
    void activate (std::initializer_list<int> set)
    {
        // Writes all six, with -1 for those not named, so nothing stays on from an earlier case.
        for (int n = 0; n < 6; ++n)
            hostSets (activated (n), std::find (set.begin(), set.end(), n) != set.end() ? 1.0f : -1.0f);
        poll();
        processor->log.clear();
    }

    /** The mouse position that puts a point's top-left corner at corner. */
    static juce::Point<int> mouseFor (juce::Point<int> corner) { return corner + juce::Point<int> (9, 9); }

    /** The screen's writes, (id, value), in order. */
    std::vector<std::pair<int, float>> writes() const
    {
        std::vector<std::pair<int, float>> v;
        for (const auto& e : processor->log)
            if (e.kind == 's')
                v.emplace_back (e.id, e.value);
        return v;
    }
};
} // namespace

TEST (FXPageDelayView, ADoubleClickOnTheFanAddsTheLowestFreeInstance)
{
    SKIP_WITHOUT_DISPLAY();
    DelayFixture f;
    // Straight above the centre, on ring 4 (radius 99): time 4, pan 0.
    const juce::Point<int> up4 (200, 101);
    // added is a zero-based instance, while time is the ring counted from 1.
    struct Case
    {
        const char* name;
        std::initializer_list<int> active;
        juce::Point<int> corner;
        int added;       // -1: nothing
        int time;
        float pan;
    };
    // Pan runs from -100 at the left through 0 straight up to 100 at the right. The ring 1 case
    // has an angle of atan (4 / 20.5), about 0.193, which gives -100 + 200 x 0.0613 = -87.7.
    const Case cases[] = {
        { "1 and 2 active: adds 3", { 0, 1 }, up4, 2, 4, 0.0f },
        { "1, 2 and 4 active: adds 3", { 0, 1, 3 }, up4, 2, 4, 0.0f },
        { "none active: adds 1", {}, up4, 0, 4, 0.0f },
        { "level with the centre on the right: pan 100, ring 8", { 0 }, { 400, 199 }, 1, 8, 100.0f },
        { "near the centre on the left: ring 1", { 0 }, { 180, 196 }, 1, 1, -100.0f + 200.0f * (float) (std::atan (4.0 / 20.5) / juce::MathConstants<double>::pi) },
        { "six active: nothing", { 0, 1, 2, 3, 4, 5 }, up4, -1, 0, 0.0f },
        { "at the fan's bottom: nothing", { 0 }, { 300, 201 }, -1, 0, 0.0f },
        { "below it: nothing", { 0 }, { 300, 205 }, -1, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.activate (c.active);
        const int before = f.delay().getActivatedCount();
        f.doubleClick (f.fan(), DelayFixture::mouseFor (c.corner));
        if (c.added < 0)
        {
            EXPECT_TRUE (f.writes().empty());
            EXPECT_EQ (f.delay().getActivatedCount(), before);
            continue;
        }
        const auto w = f.writes();
        // Four writes in a fixed order: time, pan and enabled come before activated, so the
        // instance has its values by the time it becomes active.
        ASSERT_EQ (w.size(), 4u);
        EXPECT_EQ (w[0].first, timeOf (c.added));
        EXPECT_EQ (w[0].second, (float) c.time);
        EXPECT_EQ (w[1].first, panOf (c.added));
        // Mouse positions are whole pixels, so the angle, and with it the pan, is not exact.
        EXPECT_NEAR (w[1].second, c.pan, 0.5f);
        EXPECT_EQ (w[2], std::make_pair (enabled (c.added), 1.0f));
        EXPECT_EQ (w[3], std::make_pair (activated (c.added), 1.0f));
        EXPECT_EQ (f.delay().getActivatedCount(), before + 1);
        EXPECT_EQ (f.fan().getSelected(), c.added);
        EXPECT_TRUE (f.fan().record (c.added).point->isVisible());
        // The selection is checked at once, the strip only after pending messages have run.
        UiTest::pumpMessages (10);
        EXPECT_EQ (f.view().timeText.paramId_, timeOf (c.added)) << "the strip shows the new instance";
    }
}

TEST (FXPageDelayView, ADragWritesTimeAndPanWithOnlyThePanInAGesture)
{
    SKIP_WITHOUT_DISPLAY();
    DelayFixture f;
    f.activate ({ 0 });
    const auto from = DelayFixture::mouseFor (f.fan().record (0).position);
    // To straight up on ring 6 (radius 149.5).
    const auto to = DelayFixture::mouseFor ({ 200, 51 });
    f.drag (f.fan(), from, to - from);

    const auto times = f.writesTo (timeOf (0));
    const auto pans = f.writesTo (panOf (0));
    ASSERT_FALSE (times.empty());
    ASSERT_FALSE (pans.empty());
    // The drag may cross other rings on its way, so only the last write is fixed.
    EXPECT_EQ (times.back(), 6.0f);
    EXPECT_NEAR (pans.back(), 0.0f, 1.0e-4f);
    // positionOf takes the ring counted from 0: time 6 is index 5.
    EXPECT_EQ (f.fan().record (0).position, FanSector::positionOf (5, 0.0f));

    std::vector<std::pair<char, int>> gestures;
    for (const auto& e : f.processor->log)
        if (e.kind != 's')
            gestures.emplace_back (e.kind, e.id);
    // The time is written outside any gesture, so the log holds just one begin and one end, both
    // for the pan.
    EXPECT_EQ (gestures, (std::vector<std::pair<char, int>> { { 'b', panOf (0) }, { 'e', panOf (0) } }));

    // A drag that ends at or below the bottom moves nothing further.
    f.processor->log.clear();
    // Starts where the first drag ended. The mouse goes from y 60 to 60 + 160 = 220, which would
    // put the point's corner at 211, below the fan.
    f.drag (f.fan(), to, { 0, 200 - to.y + 20 });
    // Rings crossed on the way down may still write, so the writes are limited by id rather than
    // ruled out.
    for (const auto& [id, value] : f.writes())
        EXPECT_TRUE (id == timeOf (0) || id == panOf (0));
    EXPECT_LT (f.fan().record (0).position.y, FanSector::bottom);
}

TEST (FXPageDelayView, RemoveSelectsTheHighestRemainingAndWithNoneTheStripIsEmpty)
{
    SKIP_WITHOUT_DISPLAY();
    DelayFixture f;
    auto& v = f.view();
    f.activate ({ 0, 2, 4 });
    EXPECT_EQ (f.fan().getSelected(), 4);
    // Hover instance 3, then remove it.
    const auto at3 = DelayFixture::mouseFor (f.fan().record (2).position);
    // No button is held: moving over a point is enough to select it.
    f.mouse (f.fan(), at3, {}, f.nextTime());
    UiTest::pumpMessages (10);
    ASSERT_EQ (f.fan().getSelected(), 2);
    EXPECT_EQ (v.panText.paramId_, panOf (2));
    f.clickCentre (v.removeButton);
    EXPECT_EQ (f.writesTo (activated (2)), std::vector<float> { -1.0f });
    EXPECT_EQ (f.fan().getSelected(), 4);
    EXPECT_FALSE (f.fan().record (2).point->isVisible());
    // Instance 4 is number 5 on the label.
    EXPECT_EQ (v.pointLabel.getText().getLastCharacters (1), "5");
    EXPECT_EQ (v.timeText.paramId_, timeOf (4));

    f.clickCentre (v.removeButton);
    // Instances 4 and 0 were left, so these two clicks empty the fan.
    f.clickCentre (v.removeButton);
    EXPECT_EQ (f.fan().getSelected(), -1);
    for (auto* box : { &v.timeText, &v.panText, &v.volumeText, &v.feedbackText, &v.lowCutText, &v.highCutText })
    {
        EXPECT_FALSE (box->active);
        // -1 stands for no parameter, so an empty strip is no longer bound to the instance it
        // showed last.
        EXPECT_EQ (box->paramId_, -1);
    }
    for (auto* b : { &v.instanceToggle, &v.lowCutButton, &v.highCutButton })
    {
        EXPECT_FALSE (b->isEnabled());
        EXPECT_EQ (b->paramId_, -1);
    }
    // Remove with nothing selected writes nothing.
    f.processor->log.clear();
    f.clickCentre (v.removeButton);
    EXPECT_TRUE (f.writes().empty());
    EXPECT_NE (v.bpmText.paramId_, -1) << "the tempo box stays bound";
}

TEST (FXPageDelayView, GridWritesItsIndexAndTheBoxesReplaceThePoint)
{
    SKIP_WITHOUT_DISPLAY();
    DelayFixture f;
    auto& v = f.view();
    ASSERT_EQ (v.gridComboBox.getNumItems(), 18);
    struct Grid { const char* text; float written; };
    // The written value is the item's index, from 0 for 1/1 to 17 for the last of the 18 items.
    for (const auto& g : { Grid { "1/1", 0.0f }, Grid { "1/16", 4.0f }, Grid { "1/32D", 17.0f } })
    {
        SCOPED_TRACE (g.text);
        f.processor->log.clear();
        int index = -1;
        // Finds the item by its text, so the test fails if an entry moves to another index.
        for (int i = 0; i < v.gridComboBox.getNumItems(); ++i)
            if (v.gridComboBox.getItemText (i) == g.text)
                index = i;
        ASSERT_GE (index, 0);
        // Synchronous notification runs the handler inside this call, so the write is already in
        // the log on the next line.
        v.gridComboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
        EXPECT_EQ (f.writesTo (ZnDelayUIV1::gridId), std::vector<float> { g.written });
    }

    f.activate ({ 0 });
    ASSERT_EQ (f.fan().getSelected(), 0);
    f.drag (v.panText, { 30, 13 }, { 0, -20 });
    f.drag (v.timeText, { 30, 13 }, { 0, 30 });
    const float pan = f.list().getParameter (panOf (0));
    const int time = (int) f.list().getParameter (timeOf (0));
    EXPECT_FALSE (f.writesTo (panOf (0)).empty());
    EXPECT_FALSE (f.writesTo (timeOf (0)).empty());
    // Time counts from 1 and the ring index from 0. Both the stored position and the visible point
    // have to match, since the change came from the boxes and not from the mouse on the fan.
    EXPECT_EQ (f.fan().record (0).position, FanSector::positionOf (time - 1, pan));
    EXPECT_EQ (f.fan().record (0).point->getPosition(), FanSector::positionOf (time - 1, pan));
}

TEST (FXPageDelayView, TempoSyncShowsTheHostTempoReadOnlyAndSendLockKeepsTheSendGain)
{
    SKIP_WITHOUT_DISPLAY();
    DelayFixture f;
    auto& v = f.view();
    f.hostSets (FX_Delay_BPMSync, -1.0f);
    // The delay's own tempo differs from the host's 133 and 90, so the box shows which one it
    // displays.
    f.hostSets (ZnDelayUIV1::bpmId, 100.0f);
    f.poll();
    f.list().hostBpm_ = 133.0;
    f.clickCentre (v.bpmSyncButton);
    EXPECT_EQ (f.writesTo (FX_Delay_BPMSync), std::vector<float> { 1.0f });
    EXPECT_EQ (v.bpmText.getValue(), 133.0);
    EXPECT_FALSE (v.bpmText.active);
    EXPECT_EQ (v.bpmText.valueText().getIntValue(), 133) << "read-only, yet shows its value";
    f.list().hostBpm_ = 90.0;
    // The host tempo is set directly in the list and no poll follows, so the view is told by this
    // call.
    v.hostTempoChanged();
    EXPECT_EQ (v.bpmText.getValue(), 90.0);
    f.clickCentre (v.bpmSyncButton);
    // Back to 100: following the host must not have overwritten the delay's own tempo.
    EXPECT_EQ (v.bpmText.getValue(), 100.0);
    EXPECT_TRUE (v.bpmText.active);

    // Send lock: the parameter moves, the delay's send gain does not.
    const float sendBefore = f.delay().getDelaySend();
    f.clickCentre (v.sendLockButton);
    ASSERT_TRUE (f.delay().sendLock.load());
    const auto thumb = v.sendSlider.thumbTop();
    f.drag (v.sendSlider, { 6, thumb + 3 }, { 0, -40 });
    ASSERT_FALSE (f.writesTo (ZnDelayUIV1::sendId).empty());
    EXPECT_EQ (f.delay().getDelaySend(), sendBefore);
    f.clickCentre (v.sendLockButton);
    EXPECT_FALSE (f.delay().sendLock.load());
    // The first drag moved the thumb although the gain was locked, so its position is read again.
    f.drag (v.sendSlider, { 6, v.sendSlider.thumbTop() + 3 }, { 0, 30 });
    EXPECT_NE (f.delay().getDelaySend(), sendBefore);
}

TEST (FXPageDelayView, EchoLevelsTakeTheLeftGainTermAndLandAtTheirRadius)
{
    SKIP_WITHOUT_DISPLAY();
    DelayFixture f;
    auto& v = f.view();
    const float inner = v.innerRadius(), band = v.band();
    struct Radius { const char* name; float db; float radius; };
    // The radius is inner + band x 10 ^ (dB / 20): -80 dB gives 0.0001 of the band, 0 dB all of
    // it. Below -80 dB it is the inner radius itself, and the factor stops at 1.2, reached at 20 x
    // log10 (1.2) = 1.58 dB.
    const Radius radii[] = {
        { "-80 dB: just above the inner radius", -80.0f, inner + 1.0e-4f * band },
        { "-80.1 dB: the inner radius", -80.1f, inner },
        { "0 dB: the band's edge", 0.0f, inner + band },
        { "1.58 dB and above saturate", 1.6f, inner + 1.2f * band },
        { "20 dB saturates", 20.0f, inner + 1.2f * band },
    };
    for (const auto& r : radii)
    {
        SCOPED_TRACE (r.name);
        EXPECT_NEAR (v.radiusOf (r.db), r.radius, 1.0e-6f);
    }

    // The timer: left pair (-20 dB, gain -10 dB), right pair (-30 dB, gain
    // -40 dB); both fans use the left gain term: -10 x -0.95 + 10 = 19.5.
    f.hostSets (ZnDelayUIV1::toggleId, 1.0f);
    f.hostSets (FX_Bypassed, 1.0f);
    f.poll();
    ASSERT_TRUE (v.isWatching());
    // With the timer stopped, the values pushed below are popped by the one call made by hand.
    v.stopTimer();
    auto& h = f.delay().history;
    // The queues are fed linear levels: -20 dB goes in as 0.1.
    const auto lin = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    h.inputL.feed (lin (-6.0f));
    h.inputL.insert();
    h.inputR.feed (lin (-7.0f));
    h.inputR.insert();
    // The return queues take a level and a gain in one entry.
    h.returnL.feed (lin (-20.0f), lin (-10.0f));
    h.returnL.insert();
    h.returnR.feed (lin (-30.0f), lin (-40.0f));
    h.returnR.insert();
    v.timerCallback();
    EXPECT_FALSE (v.isIdle());
    EXPECT_NEAR (v.newestRadius (0), v.radiusOf (19.5f - 20.0f), 1.0e-4f);
    // The right fan ends at 19.5 - 30 = -10.5 dB. With its own gain of -40 dB the term would be 48
    // and the fan would saturate, so using the wrong side's gain cannot pass.
    EXPECT_NEAR (v.newestRadius (1), v.radiusOf (19.5f - 30.0f), 1.0e-4f);
    EXPECT_NEAR (v.inMeter.level1, -6.0f, 0.01f);
    // The meter shows the plain level, without the gain term.
    EXPECT_NEAR (v.sendMeter.level2, -30.0f, 0.01f);

    // Nothing waiting: nothing moves.
    const float before = v.newestRadius (0);
    v.timerCallback();
    EXPECT_EQ (v.newestRadius (0), before);

    // Switching the delay off clears and idles the fans and drops the meters.
    f.clickCentre (v.delayToggle);
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (h.watching.load());
    EXPECT_TRUE (v.isIdle());
    // Exactly the inner radius, not just near it: switching off resets the fans instead of letting
    // them fade.
    EXPECT_EQ (v.newestRadius (0), inner);
    EXPECT_EQ (v.inMeter.level1, -60.0f);
    EXPECT_EQ (v.sendReverbMeter.level2, -60.0f);
}
