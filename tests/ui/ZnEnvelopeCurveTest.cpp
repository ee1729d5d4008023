// The envelope curve editors: positions from values, values from
// synthesised drags, Control-click resets.
#include "WidgetTestSupport.h"

#include "ui/ZnADSRCurve.h"
#include "ui/ZnAHDSCurve.h"

#include <vector>

namespace
{
/** The processor side: applies screen changes to the list and records them. */
struct RecordingApi : ZnPluginExtAPI
{
    // The value reaches the list first, so a test can read it back right after a drag. The sender
    // is kept to show which control made the change.
    void setParameterFromGUI (int id, float value, ZnAutomationControl* sender) override
    {
        list->setParameter (id, value);
        changes.push_back ({ id, value, sender });
    }
    void setParameterFromAudio (int, float) override {}

    struct Change
    {
        int id;
        float value;
        ZnAutomationControl* sender;
    };
    // Not owned. CurveFixture sets it before it builds the curve, and setParameterFromGUI must not
    // be called while it is null.
    ZnParameterList* list = nullptr;
    std::vector<Change> changes;
};

template <typename Curve>
struct CurveFixture
{
    CurveFixture()
    {
        api.list = f.list.get();
        curve = std::make_unique<Curve> (&api, f.list.get());
        curve->setSize (520, 140);
    }

    /** A change from elsewhere (automation, presets): set, mark, poll. */
    void set (int index, float value)
    {
        // The index counts from the curve's first parameter. The order matters: the value must be
        // in the list before the mark and the poll pass it on, and the points are then recomputed
        // so that a test can read them at once.
        f.list->setParameter (curve->firstParam + index, value);
        f.list->markForRefresh (curve->firstParam + index, nullptr);
        f.list->checkControlUpdates();
        curve->updatePositionFromValue();
    }

    /** The component position of point i. */
    juce::Point<float> at (int i) const
    {
        const auto& p = curve->points[(size_t) i];
        // Points are stored with y upwards from an origin at (6, 106). A height of 0 is therefore
        // component y 106, and the full height of 90 is y 16.
        return { 6.0f + p.x, 106.0f - p.y };
    }

    /** Hovers point i, then drags from there to `to`. */
    void drag (int i, juce::Point<float> to)
    {
        const auto from = at (i);
        // The drag moves whichever point is hovered, so the move has to come first. A failed
        // ASSERT leaves only this helper, not the test that called it.
        curve->mouseMove (UiTest::mouseEvent (*curve, from, juce::ModifierKeys()));
        ASSERT_EQ (curve->hoveredPoint, i);
        curve->mouseDrag (UiTest::mouseEvent (*curve, to, WidgetTest::left, from));
    }

    float value (int i) const { return f.list->getParameter (curve->firstParam + i); }
    float distance (int i) const
    {
        // Each x is a running total along the curve, so a segment's length is the difference from
        // the point before. Point 0 is measured from the origin.
        return curve->points[(size_t) i].x - (i == 0 ? 0.0f : curve->points[(size_t) (i - 1)].x);
    }

    // The order of these three matters: members are destroyed in reverse, so the curve goes first,
    // while the api and the list it was given pointers to still exist.
    ParameterListFixture f;
    RecordingApi api;
    std::unique_ptr<Curve> curve;
};
} // namespace

// A segment is its shortest length plus the rest times the fourth root of the value's place in its
// range. The shortest is 6 for the start point and 15 for the other time points; the longest is
// 120.
TEST (ZnEnvelopeCurve, DistancesFollowTheValuesWithTheFourthRoot)
{
    CurveFixture<ZnADSRCurve> c;
    struct Case
    {
        int point;
        float value;
        float distance;
    };
    const Case cases[] = {
        { 0, 0.0f, 6.0f }, { 0, 50.0f, 120.0f },         // start 0..50 ms
        { 1, 1.0f, 15.0f }, { 1, 9000.0f, 120.0f },      // attack 1..9000 ms
        { 2, 1.0f, 15.0f }, { 2, 9000.0f, 120.0f },
        { 4, 50.0f, 15.0f }, { 4, 9000.0f, 120.0f },     // release 50..9000 ms
        // A sixteenth of the range is half the segment: 15 + 105 / 2.
        { 1, 1.0f + 8999.0f / 16.0f, 67.5f },
    };
    for (const auto& k : cases)
    {
        c.set (k.point, k.value);
        EXPECT_NEAR (c.distance (k.point), k.distance, 0.05f) << "point " << k.point << " value " << k.value;
    }
    // The level point sits one image width after the decay point.
    EXPECT_FLOAT_EQ (c.distance (3), 15.0f);
}

TEST (ZnEnvelopeCurve, LevelPointHeights)
{
    CurveFixture<ZnADSRCurve> adsr;
    // The minimum has to be treated as silence. Plain decibel conversion would give 90 * 10^(-99 /
    // 20), about 0.001, which is not equal to 0 here.
    adsr.set (3, -99.0f);
    EXPECT_FLOAT_EQ (adsr.curve->points[3].y, 0.0f) << "the minimum lies on the baseline";
    EXPECT_FLOAT_EQ (adsr.curve->points[2].y, 0.0f) << "the decay point shares the level";
    adsr.set (3, 0.0f);
    EXPECT_FLOAT_EQ (adsr.curve->points[3].y, 90.0f);
    adsr.set (3, -20.0f);
    // The ADSR level is in decibels: -20 dB is a gain of 0.1, and 0.1 * 90 = 9.
    EXPECT_NEAR (adsr.curve->points[3].y, 9.0f, 1.0e-4);

    CurveFixture<ZnAHDSCurve> ahds;
    ahds.set (4, 50.0f);
    // The AHDS level is a plain percentage, so 50 gives half of 90. With the hold point added, the
    // level is point 4 and the decay point that shares it is point 3.
    EXPECT_FLOAT_EQ (ahds.curve->points[4].y, 45.0f);
    EXPECT_FLOAT_EQ (ahds.curve->points[3].y, 45.0f);
    ahds.set (4, 0.0f);
    EXPECT_FLOAT_EQ (ahds.curve->points[4].y, 0.0f);
}

TEST (ZnEnvelopeCurve, DraggingTheLevelPoint)
{
    struct Case
    {
        const char* name;
        float toY;   // component y
        float adsr, ahds;
    };
    // The height is 106 - toY, limited to 0..90. Half way is 106 - 61 = 45, a gain of 0.5: about
    // -6.02 dB on one curve and 50 percent on the other. 140 and 0 lie outside the limits and must
    // give the end values.
    const Case cases[] = {
        { "to the baseline", 106.0f, -99.0f, 0.0f },
        { "below the baseline", 140.0f, -99.0f, 0.0f },
        { "to the top", 16.0f, 0.0f, 100.0f },
        { "above the top", 0.0f, 0.0f, 100.0f },
        { "half way", 61.0f, -6.0f, 50.0f },
    };
    for (const auto& k : cases)
    {
        CurveFixture<ZnADSRCurve> adsr;
        // The starting levels, -20 here and 30 below, are none of the expected results, so each
        // drag has to change the value to pass.
        adsr.set (3, -20.0f);
        adsr.drag (3, { adsr.at (3).x, k.toY });
        EXPECT_NEAR (adsr.value (3), k.adsr, 0.051f) << k.name;

        CurveFixture<ZnAHDSCurve> ahds;
        ahds.set (4, 30.0f);
        ahds.drag (4, { ahds.at (4).x, k.toY });
        EXPECT_NEAR (ahds.value (4), k.ahds, 0.5f) << k.name;
        // Calling back() on an empty vector is undefined, so the test stops here if the drag
        // recorded nothing.
        ASSERT_FALSE (ahds.api.changes.empty());
        EXPECT_EQ (ahds.api.changes.back().sender, ahds.curve->valueSliders[4].get());
    }
}

TEST (ZnEnvelopeCurve, DraggingTimePointsStaysWithinTheirRanges)
{
    struct Case
    {
        const char* name;
        int point;
        float dx;
        float distance;
        float value;
    };
    const Case cases[] = {
        { "start far left", 0, -300.0f, 6.0f, 0.0f },
        { "start far right", 0, 300.0f, 120.0f, 50.0f },
        { "attack far left", 1, -300.0f, 15.0f, 1.0f },
        { "attack far right", 1, 300.0f, 120.0f, 9000.0f },
        { "release far right", 4, 300.0f, 120.0f, 9000.0f },
    };
    for (const auto& k : cases)
    {
        // Each case starts from a fresh curve, so no drag inherits the limits reached by the one
        // before.
        CurveFixture<ZnADSRCurve> c;
        c.set (0, 10.0f);
        c.set (1, 500.0f);
        c.set (4, 500.0f);
        // Kept to show that dragging an earlier point shifts the later ones along and does not
        // squeeze them.
        const float decayBefore = c.distance (2);
        const auto from = c.at (k.point);
        c.drag (k.point, { from.x + k.dx, from.y });
        EXPECT_NEAR (c.value (k.point), k.value, 0.5f) << k.name;
        // Places the points again from the stored values, so the distance checked below comes from
        // the parameter and not from the mouse position.
        c.curve->updatePositionFromValue();
        EXPECT_NEAR (c.distance (k.point), k.distance, 0.5f) << k.name;
        // Only points 0 and 1 lie before the decay segment, so the check is limited to them.
        if (k.point < 2)
        {
            EXPECT_NEAR (c.distance (2), decayBefore, 0.01f) << k.name << ": later points keep their distances";
        }
    }

    // To the middle of its segment: a sixteenth of the range, on the slider's 1 ms step.
    CurveFixture<ZnAHDSCurve> c;
    c.set (1, 10.0f);
    const auto from = c.at (1);
    // The attack starts at its minimum, a segment of 15, and 52.5 is half of the remaining 105.
    // Half to the fourth power is 1/16, so the value is 10 + 990 / 16 = 71.875, and the tolerance
    // of 0.5 allows for the slider's step.
    c.drag (1, { from.x + 52.5f, from.y });
    EXPECT_NEAR (c.value (1), 10.0f + 990.0f / 16.0f, 0.5f);
}

TEST (ZnEnvelopeCurve, DragAtTheHoverPositionChangesNothing)
{
    CurveFixture<ZnADSRCurve> c;
    c.set (1, 500.0f);
    // Drops anything recorded during setup, so the list holds only what the drag sends.
    c.api.changes.clear();
    // The target equals the starting position. Turning a position back into a value could
    // otherwise shift the parameter slightly when a point is merely touched.
    c.drag (1, c.at (1));
    EXPECT_TRUE (c.api.changes.empty());
    EXPECT_FLOAT_EQ (c.value (1), 500.0f);
}

TEST (ZnEnvelopeCurve, HoverShowsThePointsNameAndSlider)
{
    UiTest::NoTranslations none;   // the label shows the point's key
    CurveFixture<ZnAHDSCurve> c;
    c.curve->mouseMove (UiTest::mouseEvent (*c.curve, c.at (2), juce::ModifierKeys()));
    EXPECT_EQ (c.curve->hoveredPoint, 2);
    EXPECT_EQ (c.curve->nameLabel->getText(), "EnvHold");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (c.curve->valueSliders[(size_t) i]->isVisible(), i == 2) << i;
    c.curve->mouseMove (UiTest::mouseEvent (*c.curve, { 500.0f, 10.0f }, juce::ModifierKeys()));
    EXPECT_EQ (c.curve->hoveredPoint, -1);
}

TEST (ZnEnvelopeCurve, ControlClickResetsOneOrAll)
{
    CurveFixture<ZnADSRCurve> c;
    std::array<float, 5> defaults {};
    // Reads the defaults by absolute id, so 326 has to equal the ADSR curve's firstParam, which
    // c.value() counts from.
    for (int i = 0; i < 5; ++i)
        defaults[(size_t) i] = c.f.list->getParam (326 + i)->default_;
    // Each of these must differ from its default, or a reset could not be told from no change. The
    // fourth is the level in decibels, the others are times.
    const std::array<float, 5> edited { 33.0f, 4000.0f, 4000.0f, -40.0f, 4000.0f };
    auto editAll = [&]
    {
        for (int i = 0; i < 5; ++i)
            c.set (i, edited[(size_t) i]);
    };

    // On a point: only that parameter.
    editAll();
    c.curve->mouseMove (UiTest::mouseEvent (*c.curve, c.at (1), juce::ModifierKeys()));
    c.curve->mouseDown (UiTest::mouseEvent (*c.curve, c.at (1), WidgetTest::ctrl));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (c.value (i), i == 1 ? defaults[1] : edited[(size_t) i]) << i;

    // On empty space: all five.
    editAll();
    c.curve->mouseMove (UiTest::mouseEvent (*c.curve, { 500.0f, 10.0f }, juce::ModifierKeys()));
    c.curve->mouseDown (UiTest::mouseEvent (*c.curve, { 500.0f, 10.0f }, WidgetTest::ctrl));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (c.value (i), defaults[(size_t) i]) << i;

    // Without Control nothing is reset.
    editAll();
    // The pointer is still over empty space from the move above, so the missing Ctrl key is the
    // only difference from the press that reset all five.
    c.curve->mouseDown (UiTest::mouseEvent (*c.curve, { 500.0f, 10.0f }, WidgetTest::left));
    EXPECT_FLOAT_EQ (c.value (0), edited[0]);
}

TEST (ZnEnvelopeCurve, CurveIsDrawnAlongThePoints)
{
    CurveFixture<ZnADSRCurve> c;
    // At -6 dB the level is about 45 high, well away from both the peak and the baseline, so the
    // areas searched below do not overlap.
    c.set (3, -6.0f);
    const auto img = UiTest::render (*c.curve);
    const juce::Colour curveColour (0xff00b0ee);
    // The attack peak above the attack point, the sustain plateau at its level.
    const auto peak = c.at (1).toInt();
    // Rows 14 to 19 enclose y 16, which is the full height of 90 above the baseline at 106.
    EXPECT_GT (UiTest::countPixelsNear (img, { peak.x - 3, 14, 6, 6 }, curveColour), 0);
    const auto sustain = c.at (3).toInt();
    // The level point sits 15 pixels after the decay point, so a window from 12 to 7 pixels left
    // of it lies on the flat part between them.
    EXPECT_GT (UiTest::countPixelsNear (img, { sustain.x - 12, sustain.y - 3, 6, 6 }, curveColour), 0);
    // Baseline drawn over the full width.
    EXPECT_GT (UiTest::countPixelsNear (img, { 480, 104, 20, 3 }, juce::Colour (0xffd4d4d4)), 10);
}
