// The compressor view: its boxes and toggles against the curve editor and
// each other, the watching rule, the meter queues on its timer and the
// histories as OpenGL draws them (Mesa's software renderer under Xvfb).
#include "CompViewFixture.h"

using namespace comp_view_test;

namespace
{
// The history area in pixels of the whole frame. Its height stands for 60 dB, so -12 dB lies 12 /
// 60 of the way down, at row 48 + 37.4 = 85.4.
constexpr int areaX = 316, areaY = 48, areaW = 662, areaH = 187;

/** The rows of column x inside the history area where the frame is
    clearly red (the gain-reduction line). */
std::vector<int> redRows (const juce::Image& frame, int x)
{
    // Rows are collected in ascending order and an empty result means no line, so callers must
    // check for that before using front() and back().
    std::vector<int> rows;
    // Looks 4 rows past both edges, so that a line lying on an edge is seen in full.
    for (int y = areaY - 4; y < areaY + areaH + 4; ++y)
    {
        const auto c = frame.getPixelAt (x, y);
        // Red has to lead both other channels, so grey of any brightness does not count: (200,
        // 100, 100) passes, (200, 200, 200) fails.
        if (c.getRed() > 120 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 30)
            rows.push_back (y);
    }
    return rows;
}
} // namespace

TEST (FXPageCompView, ThresholdBoxMovesBothPointsAndRatioBoxOnlyTheMaxOutputPoint)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    auto& v = f.comp();
    const auto thr = f.curveEditor().thresholdPosition();
    const auto max = f.curveEditor().maxOutputPosition();

    f.drag (v.thresholdText, { 30, 13 }, { 0, -10 });
    ASSERT_FALSE (f.writesTo (FX_Comp_Thres).empty());
    const float t = f.list().getParameter (FX_Comp_Thres);
    EXPECT_GT (t, -18.0f);
    EXPECT_LT (f.curveEditor().thresholdPosition().y, thr.y);
    EXPECT_EQ (f.curveEditor().thresholdPosition(), f.curveEditor().pixelOf (t, t));
    // The ceiling is threshold - threshold / ratio, so a new threshold moves it even with the
    // ratio unchanged.
    EXPECT_NE (f.curveEditor().maxOutputPosition(), max);

    const auto thrNow = f.curveEditor().thresholdPosition();
    const auto maxNow = f.curveEditor().maxOutputPosition();
    f.drag (v.ratioText, { 30, 13 }, { 0, -10 });
    ASSERT_FALSE (f.writesTo (FX_Comp_Ratio).empty());
    EXPECT_EQ (f.curveEditor().thresholdPosition(), thrNow);
    EXPECT_GT (f.curveEditor().maxOutputPosition().y, maxNow.y) << "a higher ratio lowers the ceiling";

    // The same through the host: the boxes and the points follow at the poll.
    f.hostSets (FX_Comp_Thres, -30.0f);
    f.hostSets (FX_Comp_Ratio, 4.0f);
    f.poll();
    EXPECT_NEAR (v.thresholdText.getValue(), -30.0, 1.0e-4);
    EXPECT_EQ (f.curveEditor().thresholdPosition(), f.curveEditor().pixelOf (-30.0f, -30.0f));
    // -30 + 30 / 4 = -22.5 dB at a 0 dB input.
    EXPECT_EQ (f.curveEditor().maxOutputPosition(), f.curveEditor().pixelOf (0.0f, -30.0f + 7.5f));
}

TEST (FXPageCompView, AutoGainAndAutoReleaseDeactivateTheirBoxesAndBack)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    auto& v = f.comp();
    // Both automatics start off, so the boxes are known to be active before the steps.
    f.hostSets (FX_Comp_AutoGain, 0.0f);
    f.hostSets (FX_Comp_AutoRelease, 0.0f);
    f.poll();
    ASSERT_TRUE (v.makeupGainText.active);
    ASSERT_TRUE (v.releaseText.active && v.releaseKnob.isEnabled());

    struct Step { const char* name; bool byClick; float autoGain, autoRelease; };
    // The steps build on each other: the second keeps auto gain on from the first, and the last
    // leaves both on for the checks after the loop.
    const Step steps[] = {
        { "auto gain clicked on", true, 1.0f, 0.0f },
        { "auto release clicked on", true, 1.0f, 1.0f },
        { "both off from the host", false, 0.0f, 0.0f },
        { "both on from the host", false, 1.0f, 1.0f },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        if (s.byClick)
        {
            // A click flips the button, so it is made only if the button is not yet in the wanted
            // state; the second step would otherwise switch auto gain off again.
            if ((s.autoGain > 0.5f) != v.autoGainButton.getToggleState())
                f.clickCentre (v.autoGainButton);
            if ((s.autoRelease > 0.5f) != v.autoReleaseButton.getToggleState())
                f.clickCentre (v.autoReleaseButton);
        }
        else
        {
            f.hostSets (FX_Comp_AutoGain, s.autoGain);
            f.hostSets (FX_Comp_AutoRelease, s.autoRelease);
            f.poll();
        }
        EXPECT_EQ (v.makeupGainText.active, s.autoGain < 0.5f);
        EXPECT_EQ (v.releaseText.active, s.autoRelease < 0.5f);
        EXPECT_EQ (v.releaseKnob.isEnabled(), s.autoRelease < 0.5f);
        EXPECT_TRUE (v.makeupGainSlider.isEnabled()) << "the fader stays usable";
    }
    // One write each for the whole run: the two clicks write, while the host's changes must not
    // come back as writes from the view.
    EXPECT_EQ (f.writesTo (FX_Comp_AutoGain), std::vector<float> { 1.0f });
    EXPECT_EQ (f.writesTo (FX_Comp_AutoRelease), std::vector<float> { 1.0f });

    // An inactive box ignores a drag; the fader still writes.
    f.processor->log.clear();
    f.drag (v.makeupGainText, { 17, 14 }, { 0, -20 });
    EXPECT_TRUE (f.writesTo (FX_Comp_MakeupGain).empty());
    // The thumb's place depends on the current gain, so the drag starts 3 pixels below its top as
    // it is now.
    const auto thumb = v.makeupGainSlider.thumbTop();
    f.drag (v.makeupGainSlider, { 6, thumb + 3 }, { 0, -30 });
    EXPECT_FALSE (f.writesTo (FX_Comp_MakeupGain).empty());
}

TEST (FXPageCompView, SoftKneeRedrawsTheCurveFromTheCompressors)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    auto& v = f.comp();
    f.hostSets (FX_Comp_SoftKnee, 0.0f);
    f.poll();
    // The path is kept as text, so the hard-knee curve can be compared exactly before and after.
    const auto hard = f.curveEditor().curvePath().toString();
    f.clickCentre (v.softKneeButton);
    ASSERT_EQ (f.writesTo (FX_Comp_SoftKnee), std::vector<float> { 1.0f });
    ASSERT_TRUE (f.processor->fxModule.compressor.isSoftKnee());
    const auto soft = f.curveEditor().curvePath().toString();
    EXPECT_NE (soft, hard);
    // JUCE writes a cubic segment of a path as the letter c in this text.
    EXPECT_TRUE (soft.contains ("c")) << "the knee is drawn as a cubic";

    f.hostSets (FX_Comp_SoftKnee, 0.0f);
    f.poll();
    EXPECT_EQ (f.curveEditor().curvePath().toString(), hard);
}

TEST (FXPageCompView, TimerPopsTheQueuesScrollsAlwaysAndRefreshesMetersEveryFourthTick)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    auto& v = f.comp();
    auto& h = f.history();
    f.switchCompressorOn();
    ASSERT_TRUE (v.isWatching());
    ASSERT_TRUE (h.watching.load());
    v.stopTimer();   // the test ticks by hand

    struct Case { const char* name; int channels; bool rightPopped; };
    for (const auto& c : { Case { "mono: three queues", 1, false }, Case { "stereo: five queues", 2, true } })
    {
        SCOPED_TRACE (c.name);
        // Empty queues at the start of each case mean that one tick pops just what is pushed here.
        h.resetQueues();
        h.channelCount = c.channels;
        // -70 marks the right channel as untouched; the pushed -11 and -17 are both higher, so a
        // popped value shows.
        v.inRight = v.outRight = -70.0f;
        f.pushGainReduction (-6.0f);
        f.pushLevel (h.inputL, -10.0f);
        f.pushLevel (h.inputR, -11.0f);
        f.pushLevel (h.outputL, -16.0f);
        f.pushLevel (h.outputR, -17.0f);
        v.timerCallback();
        EXPECT_NEAR (v.gainReduction, -6.0f, 0.01f);
        EXPECT_NEAR (v.inLeft, -10.0f, 0.01f);
        EXPECT_NEAR (v.outLeft, -16.0f, 0.01f);
        EXPECT_EQ (v.inRight > -70.0f, c.rightPopped);
        // In mono the right value stays waiting in its queue.
        EXPECT_EQ (h.inputR.getSize(), c.rightPopped ? 0 : 1);
        const auto newest = v.newestValues();
        EXPECT_NEAR (newest[0], -6.0f, 0.01f);
        EXPECT_NEAR (newest[1], -10.0f, 0.01f);
        EXPECT_NEAR (newest[2], -16.0f, 0.01f);
    }

    // An empty gain-reduction queue pops nothing (also not the others), yet
    // the histories scroll with the last values.
    f.pushLevel (h.inputL, -3.0f);
    // The gain-reduction queue decides for the rest: with it empty the -3 dB stays queued, and the
    // newest input is still -10 dB after three ticks.
    for (int i = 0; i < 3; ++i)
        v.timerCallback();
    EXPECT_NEAR (v.newestValues()[1], -10.0f, 0.01f);
    EXPECT_EQ (h.inputL.getSize(), 1);
    EXPECT_FALSE (v.isCleared());

    // Meters take the values on every fourth tick only.
    v.clearHistory();
    EXPECT_EQ (h.inputL.getSize(), 0) << "cleared queues";
    int refreshedAt = -1;
    // The test does not assume where the ticks made so far left the fourth-tick count, so it
    // accepts a refresh on any of the next four. -60 is the meter's resting level.
    for (int tick = 1; tick <= 4 && refreshedAt < 0; ++tick)
    {
        v.timerCallback();
        if (v.inMeter.level1 != -60.0f)
            refreshedAt = tick;
    }
    EXPECT_GE (refreshedAt, 1);
    // -6 and -16 dB were popped before the clear and nothing was fed since, so clearing the
    // history must keep the last values.
    EXPECT_NEAR (v.gainMeter.level1, -6.0f, 0.01f);
    EXPECT_NEAR (v.outMeter.level1, -16.0f, 0.01f);
}

TEST (FXPageCompView, SwitchingTheRackOrCompressorOffStopsWatchingAndClearsEverything)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    auto& v = f.comp();

    struct Case { const char* name; int id; bool byClick; };
    const Case cases[] = {
        { "rack off by its button", FX_Bypassed, true },
        { "compressor off by its button", FX_Comp_Toggle, true },
        { "rack off from the host", FX_Bypassed, false },
        { "compressor off from the host", FX_Comp_Toggle, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.switchCompressorOn();
        ASSERT_TRUE (v.isWatching());
        f.pushGainReduction (-9.0f);
        f.pushLevel (f.history().inputL, -4.0f);
        // Here the view's own timer pops the queues. The pumping after it lets further ticks run,
        // because the meters do not take a new value on every tick.
        UiTest::pumpUntil ([&v] { return v.gainReduction < -8.0f; }, 2000);
        UiTest::pumpMessages (80);
        ASSERT_FALSE (v.isCleared());
        ASSERT_LT (v.gainMeter.level1, -8.0f);

        if (c.byClick)
            f.clickCentre (c.id == FX_Bypassed ? (juce::Component&) v.bypassToggle : (juce::Component&) v.compToggle);
        else
        {
            f.hostSets (c.id, 0.0f);
            f.poll();
        }
        EXPECT_FALSE (v.isWatching());
        EXPECT_FALSE (f.history().watching.load());
        EXPECT_TRUE (v.isCleared());
        // The rest values differ: level meters fall to -60 dB, while the gain meter and the
        // gain-reduction history go to 0, meaning no reduction.
        EXPECT_EQ (v.inMeter.level1, -60.0f);
        EXPECT_EQ (v.outMeter.level2, -60.0f);
        EXPECT_EQ (v.gainMeter.level1, 0.0f);
        EXPECT_EQ (f.history().gainReduction.getSize(), 0);
        const auto newest = v.newestValues();
        EXPECT_EQ (newest[0], 0.0f);
        EXPECT_EQ (newest[1], WaveUIGL::floorDb);
    }

    // Hidden (another tab): not watching either.
    f.switchCompressorOn();
    ASSERT_TRUE (v.isWatching());
    // Rack and compressor stay on here; the change of tab alone has to stop the watching.
    f.click (f.page->getTabButton (ZnFXPanelV1::equaliser), { 18, 17 });
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (f.history().watching.load());
}

TEST (FXPageCompView, GainReductionLineDrawsAtItsLevelAndNothingWhenCleared)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    auto& v = f.comp();
    ASSERT_TRUE (f.page->bringUpGL());
    // Without a working program the frame would hold no red in any case, and the cleared check
    // below would prove nothing.
    ASSERT_TRUE (v.hasProgram());
    f.hostSets (FX_Comp_Toggle, 0.0f);
    f.poll();
    ASSERT_TRUE (v.isCleared());
    EXPECT_TRUE (redRows (f.page->readNextFrame(), 970).empty()) << "cleared: nothing drawn";

    f.switchCompressorOn();
    // A steady -12 dB, fed as the audio side would, a value whenever the
    // queue has room.
    UiTest::pumpUntil ([&]
                       {
                           if (f.history().gainReduction.getSize() < 2)
                               f.pushGainReduction (-12.0f);
                           // Returning false keeps the pump running for its full time, so the
                           // condition serves as the feeder: it adds a value whenever fewer than
                           // two are waiting.
                           return false;
                       },
                       1200);
    const auto frame = f.page->readNextFrame();
    EXPECT_EQ (f.page->minAlpha.load(), 255);
    // Both columns are near the area's right edge at 978, where the line must have arrived in the
    // time it was fed.
    for (int x : { 930, 970 })
    {
        const auto rows = redRows (frame, x);
        ASSERT_FALSE (rows.empty()) << x;
        // The line may cover several rows, so the middle of the first and last one is compared
        // with row 85.4.
        const double middle = 0.5 * (rows.front() + rows.back());
        EXPECT_NEAR (middle, areaY + areaH / 5.0, 2.0) << "one fifth of the way down at " << x;
    }

    // Nothing new arrives: the last value repeats, the line stays.
    UiTest::pumpMessages (300);
    EXPECT_NEAR (v.newestValues()[0], -12.0f, 0.01f);
    const auto rows = redRows (f.page->readNextFrame(), 970);
    ASSERT_FALSE (rows.empty());
    EXPECT_NEAR (0.5 * (rows.front() + rows.back()), areaY + areaH / 5.0, 2.0);

    // Compressor off: cleared, nothing drawn.
    f.clickCentre (v.compToggle);
    EXPECT_TRUE (redRows (f.page->readNextFrame(), 970).empty());
}

TEST (FXPageCompView, AShaderThatDoesNotBuildDrawsNothingAndTheEditorStillWorks)
{
    SKIP_WITHOUT_DISPLAY();
    // The shader source is static and shared with other tests, so it is kept here and put back
    // after the inner block has destroyed the fixture.
    const auto saved = WaveUIGL::fragmentShader_;
    // Replaced before the fixture exists, so that the program is built from the broken text.
    WaveUIGL::fragmentShader_ = "void main() { not a shader }";
    {
        CompViewFixture f;
        ASSERT_TRUE (f.page->bringUpGL());
        EXPECT_FALSE (f.comp().hasProgram());
        f.switchCompressorOn();
        // A cleared view draws nothing anyway; taking that state away leaves the missing program
        // as the reason for the empty frame.
        f.comp().setCleared (false);
        EXPECT_TRUE (redRows (f.page->readNextFrame(), 970).empty());
        f.dragOnce (f.curveEditor(), { 139, 64 }, { 139, 100 });
        EXPECT_EQ (f.writesTo (FX_Comp_Thres).size(), 1u);
    }
    WaveUIGL::fragmentShader_ = saved;
}
