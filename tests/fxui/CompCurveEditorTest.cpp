// The compressor's transfer-curve editor driven by the mouse: where the
// points sit, what a drag of either point writes, which drags are refused.
#include "CompViewFixture.h"

using namespace comp_view_test;

TEST (FXPageCompCurve, PointsSitWhereThresholdAndRatioPutThem)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    // The plot spans 60 dB over 185 pixels and fractions are cut off. At -18 dB x is 10 + 42 / 60
    // x 185 = 139.5, so 139, and y is 9 + 18 / 60 x 185 = 64.5, so 64.
    EXPECT_EQ (f.curveEditor().thresholdPosition(), juce::Point<int> (139, 64));
    // This point shows the output for a 0 dB input, threshold - threshold / ratio: -18 + 9 = -9
    // dB, row 36.75, so 36.
    EXPECT_EQ (f.curveEditor().maxOutputPosition(), juce::Point<int> (195, 36));
    EXPECT_EQ (f.curveEditor().thresholdTooltip(), juce::translate ("Threshold") + ":-18.0dB");
    EXPECT_EQ (f.curveEditor().ratioTooltip(), juce::translate ("Ratio") + ":2.0");

    // The plot's corners: 0 dB at (195, 9), -60 dB at (10, 194).
    EXPECT_EQ (f.curveEditor().pixelOf (0.0f, 0.0f), juce::Point<int> (195, 9));
    EXPECT_EQ (f.curveEditor().pixelOf (-60.0f, -60.0f), juce::Point<int> (10, 194));
}

TEST (FXPageCompCurve, DragsWriteThresholdAndRatioByTheTransferFormulas)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;

    struct Case
    {
        const char* name;
        float threshold;            // set from outside before the drag
        juce::Point<int> press;     // in the editor
        int toRow;                  // the drag's end row (x unchanged, or +5 when the row is the press row)
        int id;                     // parameter expected written, -1 none
        float value;
    };
    // Turns row 50 back into dB: -60 x 41 / 185 = -13.30. The ratio is threshold / (threshold -
    // output), here -18 / -4.70 = 3.83.
    const float rowOf50 = -60.0f * (50 - 9) / 185.0f;
    // Row 64 reads as -17.84 dB, for which the same formula gives about 111; the expected 8 is
    // where the ratio has to stop. Row 193 gives -60 x 184 / 185 = -59.68 dB, one row short of the
    // refused -60.
    const Case cases[] = {
        { "max-output point to the threshold's row: ratio 8", -18.0f, { 195, 36 }, 64, FX_Comp_Ratio, 8.0f },
        { "max-output point to row 9 (0 dB): ratio 1", -18.0f, { 195, 36 }, 9, FX_Comp_Ratio, 1.0f },
        { "max-output point to row 50", -18.0f, { 195, 36 }, 50, FX_Comp_Ratio, -18.0f / (-18.0f - rowOf50) },
        { "max-output point below the threshold: refused", -18.0f, { 195, 36 }, 80, -1, 0.0f },
        { "max-output point above 0 dB: refused", -18.0f, { 195, 36 }, 5, -1, 0.0f },
        { "threshold point to row 193: about -59.68 dB", -18.0f, { 139, 64 }, 193, FX_Comp_Thres, -59.6757f },
        { "threshold point to row 194 (-60 dB): refused", -18.0f, { 139, 64 }, 194, -1, 0.0f },
        { "threshold point above 0 dB: refused", -18.0f, { 139, 64 }, 8, -1, 0.0f },
        { "threshold point to row 9: 0 dB", -18.0f, { 139, 64 }, 9, FX_Comp_Thres, 0.0f },
        { "a press outside both points starts nothing", -18.0f, { 400, 120 }, 60, -1, 0.0f },
        { "threshold at 0 dB: a ratio drag writes no ratio", 0.0f, { 195, 9 }, 9, -1, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A drag in an earlier case leaves its value behind, so both parameters are put back each
        // time and polled before the log is cleared.
        f.hostSets (FX_Comp_Thres, c.threshold);
        f.hostSets (FX_Comp_Ratio, 2.0f);
        f.poll();
        f.processor->log.clear();
        // If the end row equals the press row, x moves by 5 so that there is still a movement;
        // this happens in the last case, 9 to 9.
        const auto to = c.toRow == c.press.y ? juce::Point<int> (c.press.x + 5, c.toRow) : juce::Point<int> (c.press.x, c.toRow);
        f.dragOnce (f.curveEditor(), c.press, to);

        EXPECT_EQ (f.curveEditor().dragIndex(), -1);
        EXPECT_FALSE (f.curveEditor().isPointActive (0) || f.curveEditor().isPointActive (1));
        if (c.id < 0)
        {
            // At 0 dB both points sit on the same pixel and the ratio formula would be 0 / 0. The
            // press may take the threshold point, so only ratio writes are ruled out.
            if (c.threshold == 0.0f)
            {
                EXPECT_TRUE (f.writesTo (FX_Comp_Ratio).empty());
            }
            else
            {
                EXPECT_TRUE (f.writtenIds().empty());
            }
            continue;
        }
        const auto writes = f.writesTo (c.id);
        // dragOnce makes a single move to the target with the button down, so one write is due.
        ASSERT_EQ (writes.size(), 1u);
        EXPECT_NEAR (writes[0], c.value, 1.0e-3);
        EXPECT_EQ (f.writtenIds(), std::vector<int> { c.id }) << "only the dragged point's parameter";
    }

    // A press outside both points opens no gesture either.
    f.processor->log.clear();
    f.dragOnce (f.curveEditor(), { 400, 120 }, { 400, 60 });
    EXPECT_TRUE (f.processor->log.empty());
}

TEST (FXPageCompCurve, ThresholdDragMovesBothPointsAndTheBoxesFollow)
{
    SKIP_WITHOUT_DISPLAY();
    CompViewFixture f;
    // Threshold -18 -> row 100 (about -29.5 dB): both points move.
    f.dragOnce (f.curveEditor(), { 139, 64 }, { 139, 100 });
    const float t = f.list().getParameter (FX_Comp_Thres);
    EXPECT_NEAR (t, -60.0f * 91 / 185.0f, 1.0e-3);
    EXPECT_EQ (f.curveEditor().thresholdPosition(), f.curveEditor().pixelOf (t, t));
    // The ratio is still the fixture's 2, so the ceiling is t / 2, about -14.76 dB.
    EXPECT_EQ (f.curveEditor().maxOutputPosition().y, f.curveEditor().pixelOf (0.0f, t - t / 2.0f).y);
    UiTest::pumpMessages (10);
    EXPECT_NEAR (f.comp().thresholdText.getValue(), t, 0.05) << "the box follows the editor's message (to its step)";

    // The ratio drag moves only the max-output point.
    const auto thresholdAt = f.curveEditor().thresholdPosition();
    const auto maxAt = f.curveEditor().maxOutputPosition();
    f.dragOnce (f.curveEditor(), maxAt, { maxAt.x, maxAt.y - 20 });
    EXPECT_EQ (f.curveEditor().thresholdPosition(), thresholdAt);
    // Going from a row to a ratio and back to a row cuts off fractions, hence one row of
    // tolerance.
    EXPECT_NEAR (f.curveEditor().maxOutputPosition().y, maxAt.y - 20, 1);
    UiTest::pumpMessages (10);
    EXPECT_NEAR (f.comp().ratioText.getValue(), f.list().getParameter (FX_Comp_Ratio), 0.05);

    // Gestures bracket both drags.
    std::string kinds;
    // Kind s is a value write; what remains is b for begin and e for end, one pair for each of the
    // two drags, as the log is not cleared between them.
    for (const auto& e : f.processor->log)
        if (e.kind != 's')
            kinds += e.kind;
    EXPECT_EQ (kinds, "bebe");

    // A message other than "0" or "1" changes nothing.
    const auto before = f.comp().ratioText.getValue();
    // No poll follows, so the box still shows the old ratio; a refresh caused by the message would
    // show as 5.
    f.hostSets (FX_Comp_Ratio, 5.0f);
    f.comp().actionListenerCallback ("7");
    EXPECT_EQ (f.comp().ratioText.getValue(), before);
}
