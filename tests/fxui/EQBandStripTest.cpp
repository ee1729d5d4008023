// The band strip of the main equaliser view: type changes through the
// chooser, slope and Q, solo, remove and the band toggle, clicked through
// the page's window.
#include "EQViewFixture.h"

#include "dsp/HighPassFilter.h"
#include "dsp/LowPassFilter.h"

using namespace eq_view_test;

namespace
{
// Leaves exactly one band activated, so the strip has a single candidate to select. All eight
// bands are deactivated first, the target included. Its values are then written while it is off,
// and its activation comes last, before the poll that lets the view catch up.
void showOnlyBand (EQViewFixture& f, int band, int type, float gain, int order = 2)
{
    for (int b = 0; b < 8; ++b)
        f.hostSets (activatedId (b), -1.0f);
    f.hostSets (typeId (band), (float) type);
    f.hostSets (freqId (band), 1000.0f);
    f.hostSets (gainId (band), gain);
    f.hostSets (qId (band), 1.0f);
    f.hostSets (orderId (band), (float) order);
    f.hostSets (enabledId (band), 1.0f);
    f.hostSets (activatedId (band), 1.0f);
    f.poll();
}

/** Opens the chooser with the type button and clicks type t in it. */
void chooseType (EQViewFixture& f, int t)
{
    // The ASSERT below ends only this helper when it fails, not the calling test, so the caller's
    // own checks still run after it.
    f.clickCentre (f.view().filterTypeButton);
    ASSERT_TRUE (f.view().filterTypeChooser.isVisible());
    f.clickCentre (*f.view().filterTypeChooser.itemButtons[t]);
    UiTest::pumpMessages (20);
}

enum class Filter { lowCut, highCut, biquad };

// Tells the filters apart by their runtime class. Biquad is the fallback for whatever is neither
// of the two cut classes, so it does not name a class of its own.
Filter filterKind (ZnEQV1& eq, int b)
{
    if (dynamic_cast<HighPassFilter*> (eq.getFilter (b)) != nullptr)
        return Filter::lowCut;
    if (dynamic_cast<LowPassFilter*> (eq.getFilter (b)) != nullptr)
        return Filter::highCut;
    return Filter::biquad;
}
} // namespace

TEST (EQBandStrip, TypeChangesWriteTheirCompanionValuesAndBuildTheFilterOnce)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    const int b = 2;
    struct Case
    {
        const char* name;
        int from;
        float fromGain;
        int to;
        // Compared as a whole with the written ids, so a missing, extra or reordered write fails
        // the case.
        std::vector<int> ids;   // the writes, in order
        float gain;
        int order;
        Filter filter;
        bool slopeShown;
    };
    // Types run 0 LCF, 1 LSF, 2 PF, 3 HSF, 4 HCF. Companion values come before the type: PF at 4
    // dB going to LCF writes gain 0, then order 2, then type 0. Going to a shelf from -3 dB writes
    // gain 6. LCF to HCF keeps order 3, and HSF to PF keeps -3 dB, so there the type is the only
    // write.
    const Case cases[] = {
        { "PF to LCF", 2, 4.0f, 0, { gainId (b), orderId (b), typeId (b) }, 0.0f, 2, Filter::lowCut, true },
        { "LCF to HCF", 0, 0.0f, 4, { typeId (b) }, 0.0f, 3, Filter::highCut, true },
        { "PF to LSF", 2, -3.0f, 1, { gainId (b), typeId (b) }, 6.0f, 3, Filter::biquad, false },
        { "LSF to HSF", 1, -3.0f, 3, { gainId (b), typeId (b) }, 6.0f, 3, Filter::biquad, false },
        { "HSF to PF", 3, -3.0f, 2, { typeId (b) }, -3.0f, 3, Filter::biquad, false },
        { "LCF to PF", 0, 0.0f, 2, { typeId (b) }, 0.0f, 3, Filter::biquad, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts with order 3, which makes a write of order 2 distinguishable from an
        // order left alone.
        showOnlyBand (f, b, c.from, c.fromGain, 3);
        ASSERT_EQ (f.curve().selectedBand, b);
        // Drops whatever the setup logged, so the ids and senders checked below belong to the
        // choice alone.
        f.processor->log.clear();
        chooseType (f, c.to);
        EXPECT_EQ (f.writtenIds(), c.ids);
        EXPECT_FALSE (f.view().filterTypeChooser.isVisible());
        const auto band = f.band (b);
        EXPECT_EQ (band.type, c.to);
        EXPECT_FLOAT_EQ (band.gain, c.gain);
        EXPECT_EQ (band.order, c.order);
        EXPECT_EQ ((int) f.list().getParameter (typeId (b)), c.to);
        EXPECT_EQ (filterKind (f.eq(), b), c.filter) << "the band's filter is built from the new values";
        for (const auto& e : f.processor->log)
            EXPECT_EQ (e.sender, static_cast<ZnAutomationControl*> (&f.view().filterTypeChooser));
        // The slope box and the gain slider are shown in turn, never together: slope for the cut
        // types, gain for the others. The slope text is six times the order, so order 2 reads "12"
        // and order 3 reads "18".
        EXPECT_EQ (f.view().orderComboBox.isVisible(), c.slopeShown);
        EXPECT_EQ (f.view().gainSlider.isVisible(), ! c.slopeShown);
        if (c.slopeShown)
            EXPECT_EQ (f.view().orderComboBox.getText(), c.order == 2 ? "12" : "18");
    }

    // Choosing the type the band has: the chooser closes, nothing is written.
    showOnlyBand (f, b, 2, 0.0f);
    f.processor->log.clear();
    chooseType (f, 2);
    EXPECT_TRUE (f.writtenIds().empty());
    EXPECT_FALSE (f.view().filterTypeChooser.isVisible());
}

TEST (EQBandStrip, SlopeOneMakesQInactiveAndChoosingTwelveWritesOrderTwo)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    showOnlyBand (f, 0, 0, 0.0f, 1);
    EXPECT_FALSE (f.view().qSlider.active);
    f.processor->log.clear();
    // The synchronous notification runs the listeners before the call returns, so the write can be
    // checked without pumping messages.
    f.view().orderComboBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.writesTo (orderId (0)), std::vector<float> { 2.0f });
    EXPECT_EQ (f.band (0).order, 2);
    EXPECT_TRUE (f.view().qSlider.active);
    // A peak band of any order keeps Q active.
    showOnlyBand (f, 0, 2, 0.0f, 1);
    EXPECT_TRUE (f.view().qSlider.active);
}

TEST (EQBandStrip, SoloShowsTheBandsRangeAndHoldsTheGainBoxUntilReleased)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    showOnlyBand (f, 0, 2, 0.0f);
    f.clickCentre (f.view().soloButton);
    EXPECT_EQ (f.eq().getSoloIndex(), 0);
    EXPECT_FALSE (f.view().gainSlider.active);
    const auto area = f.curve().soloArea;
    // Maps Hz to a column: three decades from 20 Hz span 1001 pixels, shifted by 27/1001 of a
    // decade, which is 9 pixels, plus 1. So 20 Hz lands on column 10 and 1000 Hz on about 576.9.
    const auto column = [] (float hz) { return (std::log10 (hz) - std::log10 (20.0f) + 27.0f / 1001.0f) * 1001.0f / 3.0f + 1.0f; };
    // For 1000 Hz at Q 1 the edges lie 1000 / Q = 1000 Hz apart with 1000 Hz as their geometric
    // mean, which gives 618.03 and 1618.03 Hz. The left edge is truncated from 507.2 to 507.
    EXPECT_EQ (area.getX(), (int) column (618.03f));
    EXPECT_NEAR (area.getRight(), column (1618.03f) + 1.0f, 1.0f);
    EXPECT_EQ (area.getY(), 9);
    EXPECT_EQ (area.getHeight(), 187);
    // The column is drawn in the band's colour.
    const auto shot = UiTest::render (f.curve());
    // Row 30 is well above the point and the flat 0 dB curve near row 102, so neither of them can
    // account for a difference between the two pixels.
    const auto inside = shot.getPixelAt (area.getCentreX(), 30), outside = shot.getPixelAt (area.getX() - 30, 30);
    EXPECT_NE (inside, outside);

    f.clickCentre (f.view().soloButton);
    EXPECT_EQ (f.eq().getSoloIndex(), -1);
    EXPECT_TRUE (f.view().gainSlider.active);

    // Solo ranges of the other types reach the graph's ends.
    struct Range { int type; float lo, hi; };
    // The low types 0 and 1 solo everything below the band's frequency, the high types 3 and 4
    // everything above it.
    for (const auto& r : { Range { 0, 20.0f, 1000.0f }, Range { 1, 20.0f, 1000.0f }, Range { 3, 1000.0f, 20000.0f },
                           Range { 4, 1000.0f, 20000.0f } })
    {
        const auto a = EQControlPanel::soloAreaFor (r.type, 1000.0f, 1.0f);
        EXPECT_NEAR (a.getX(), juce::jmax (9.0f, column (r.lo)), 1.0f) << r.type;
        EXPECT_NEAR (a.getRight(), juce::jmin (1010.0f, column (r.hi)) + 1.0f, 2.0f) << r.type;
    }
}

TEST (EQBandStrip, RemoveSelectsTheHighestBandLeftAndDisablesTheStripWhenNoneIs)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    showOnlyBand (f, 1, 2, 0.0f);
    // At 800 and 1200 Hz these points sit near columns 544 and 603, far enough from band 1 at 577
    // for a hover to hit just one of them.
    for (int b : { 4, 6 })
    {
        f.hostSets (freqId (b), 200.0f * (float) b);
        f.hostSets (enabledId (b), 1.0f);
        f.hostSets (activatedId (b), 1.0f);
    }
    f.poll();
    // Select band 4 by hovering, then remove it.
    f.mouse (f.curve(), f.curve().bands[4].position, {}, f.nextTime());
    UiTest::pumpMessages (10);
    ASSERT_EQ (f.curve().selectedBand, 4);
    f.processor->log.clear();
    f.clickCentre (f.view().removeButton);
    EXPECT_EQ (f.writesTo (activatedId (4)), std::vector<float> { -1.0f });
    // With bands 1 and 6 left, the highest index wins. The label counts from one, so band 6 reads
    // "Q7".
    EXPECT_EQ (f.curve().selectedBand, 6);
    EXPECT_EQ (f.view().bandLabel.getText(), "Q7");

    f.clickCentre (f.view().removeButton);
    EXPECT_EQ (f.curve().selectedBand, 1);
    f.clickCentre (f.view().removeButton);
    EXPECT_EQ (f.curve().selectedBand, -1);
    EXPECT_FALSE (f.view().removeButton.isEnabled());
    EXPECT_FALSE (f.view().bandOnOffButton.isEnabled());
    EXPECT_FALSE (f.view().freqSlider.active);
    // An id of -1 means the control is attached to no parameter.
    EXPECT_EQ (f.view().freqSlider.paramId_, -1);
    EXPECT_EQ (f.view().bandOnOffButton.paramId_, -1);
    // A disabled strip writes nothing.
    f.processor->log.clear();
    // Calls the handler directly because a disabled button ignores clicks; this checks that the
    // handler itself holds back with no band selected.
    f.view().buttonClicked (&f.view().removeButton);
    EXPECT_TRUE (f.writtenIds().empty());
}

TEST (EQBandStrip, TheBandToggleWritesOneAndMinusOne)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    showOnlyBand (f, 3, 2, 6.0f);
    EXPECT_TRUE (f.view().bandOnOffButton.getToggleState());
    f.clickCentre (f.view().bandOnOffButton);
    f.clickCentre (f.view().bandOnOffButton);
    // Off is written as -1, not 0. The band starts enabled, so the first click switches it off and
    // the second switches it on again.
    EXPECT_EQ (f.writesTo (enabledId (3)), (std::vector<float> { -1.0f, 1.0f }));
    EXPECT_TRUE (f.band (3).enabled);
}
