// The equaliser's response-curve editor driven by the mouse through the
// page's window: point positions, drags in their three modes, double-clicks
// that add bands, and bands changed from outside.
#include "EQViewFixture.h"

#include "ui/FXPointImages.h"

using namespace eq_view_test;

namespace
{
// The defaults describe a flat peak band at 1000 Hz, so a case lists only the leading fields it
// changes. Braced values fill type, frequency, gain, q and order in that order; swapping fields
// here would silently change the meaning of the cases.
struct BandSetup
{
    int type = 2;
    float frequency = 1000.0f, gain = 0.0f, q = 1.0f;
    int order = 2;
};

/** Band b set from outside and shown after the poll. */
void setBand (EQViewFixture& f, int b, BandSetup s)
{
    // Does not poll, so a caller can set several bands and let the view take them up in one poll.
    // Activation is written last, after the values it depends on.
    f.hostSets (typeId (b), (float) s.type);
    f.hostSets (freqId (b), s.frequency);
    f.hostSets (gainId (b), s.gain);
    f.hostSets (qId (b), s.q);
    f.hostSets (orderId (b), (float) s.order);
    f.hostSets (enabledId (b), 1.0f);
    f.hostSets (activatedId (b), 1.0f);
}

// Writes only the activation, so the other values of a band stay in the parameter list until
// setBand overwrites them. The caller polls.
void removeAllBands (EQViewFixture& f)
{
    for (int b = 0; b < 8; ++b)
        f.hostSets (activatedId (b), -1.0f);
}

// Turns a mouse column into Hz: column 9 gives 20 Hz, column 1010 gives 20 kHz, and 677 gives
// about 2009 Hz.
float frequencyAtColumn (int x) { return std::pow (10.0f, (float) x * 3.0f / 1001.0f + std::log10 (20.0f) - 27.0f / 1001.0f); }
// 187 rows cover 36 dB, about 0.19 dB per row: row 9 is +18 dB, row 52 about 9.7 dB, and 0 dB
// falls between rows 102 and 103.
float gainAtRow (int y) { return 18.0f - (float) (y - 9) * 36.0f / 187.0f; }
} // namespace

TEST (EQCurveEditor, PointsSitOnTheAxesColumnsAndRows)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    removeAllBands (f);
    struct Case { float frequency, gain; int type; juce::Point<int> position; };
    // Worked for the last case: 5000 Hz gives column 810.1 and 6 dB gives row 9 + 12 * 187 / 36 =
    // 71.3, hence { 810, 71 }. At 20 kHz the same formula gives column 1011, but the point is held
    // at 1010, inside the graph.
    const Case cases[] = {
        { 1000.0f, 0.0f, 2, { 577, 102 } },     // 0 dB (row 102.5) on the 0 dB row, as a cut band
        { 20.0f, 18.0f, 2, { 10, 9 } },
        { 20000.0f, -18.0f, 2, { 1010, 195 } },  // one row above the -18 dB row
        { 1000.0f, 12.0f, 0, { 577, 102 } },     // a cut band stays on the 0 dB row
        { 5000.0f, 6.0f, 3, { 810, 71 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " Hz " + juce::String (c.gain) + " dB type " + juce::String (c.type));
        setBand (f, 3, { c.type, c.frequency, c.gain });
        f.poll();
        EXPECT_EQ (f.curve().bands[3].position, c.position);
    }
}

TEST (EQCurveEditor, DragsWriteFrequencyGainAndQByTheirMode)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    struct Case
    {
        const char* name;
        BandSetup band;
        bool solo;
        juce::ModifierKeys keys;
        // Pixel offset from the start at { 577, 102 }, where a 1000 Hz, 0 dB band has its point.
        juce::Point<int> by;
        float frequency, gain, q;   // expected after the drag
        juce::Point<int> position;
    };
    // A plain drag puts the point under the pointer: 102 - 50 is row 52, and 577 + 600 is held at
    // column 1010. With shift each pixel is worth 0.36 dB, so 20 pixels up give 7.2 dB, drawn at
    // row 65, and 80 pixels would give 28.8 dB but stop at 18. Ctrl changes Q and leaves the point
    // in place. Cut and soloed bands keep their gain whatever the vertical movement.
    const Case cases[] = {
        { "plain", {}, false, {}, { 100, -50 }, frequencyAtColumn (677), gainAtRow (52), 1.0f, { 677, 52 } },
        { "plain, clamped to the graph", {}, false, {}, { 600, 200 }, 20000.0f, gainAtRow (195), 1.0f, { 1010, 195 } },
        { "shift: gain only", {}, false, shift, { 40, -20 }, 1000.0f, 7.2f, 1.0f, { 577, 65 } },
        { "shift, clamped at +18 dB", {}, false, shift, { 0, -80 }, 1000.0f, 18.0f, 1.0f, { 577, 9 } },
        { "ctrl up 100 px: the top of Q", {}, false, ctrl, { 30, -100 }, 1000.0f, 0.0f, 40.0f, { 577, 102 } },
        { "ctrl down 100 px: the bottom of Q", { 2, 1000.0f, 0.0f, 3.0f }, false, ctrl, { 0, 100 }, 1000.0f, 0.0f, 0.1f, { 577, 102 } },
        { "cut band: along the 0 dB row", { 0, 1000.0f, 0.0f }, false, {}, { -100, -50 }, frequencyAtColumn (477), 0.0f, 1.0f, { 477, 102 } },
        { "cut band with shift: nothing", { 4, 1000.0f, 0.0f }, false, shift, { 0, -50 }, 1000.0f, 0.0f, 1.0f, { 577, 102 } },
        { "soloed band: frequency only", {}, true, {}, { 100, -50 }, frequencyAtColumn (677), 0.0f, 1.0f, { 677, 102 } },
        { "soloed band with shift: as plain", {}, true, shift, { 100, -50 }, frequencyAtColumn (677), 0.0f, 1.0f, { 677, 102 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeAllBands (f);
        // Solo belongs to the equaliser and outlives a case, so it is cleared before the next band
        // is set up.
        f.eq().setSoloInstanceIndex (-1);
        setBand (f, 0, c.band);
        f.poll();
        if (c.solo)
            f.eq().setSoloInstanceIndex (0);
        f.processor->log.clear();
        f.drag (f.curve(), { 577, 102 }, c.by, c.keys);

        // The frequency tolerance is relative, 0.2 percent, which is 2 Hz at 1000 Hz, because one
        // column covers more Hz the higher it lies.
        EXPECT_NEAR (f.list().getParameter (freqId (0)), c.frequency, c.frequency * 0.002f);
        EXPECT_NEAR (f.list().getParameter (gainId (0)), c.gain, 0.02f);
        EXPECT_NEAR (f.list().getParameter (qId (0)), c.q, 0.01f);
        EXPECT_EQ (f.curve().bands[0].position, c.position);
        EXPECT_NEAR (f.band (0).frequency, c.frequency, c.frequency * 0.002f) << "the equaliser follows";
        // Each step writes frequency, gain and Q in that order, sent as the
        // core, so that the core is not refreshed by its own writes.
        const auto ids = f.writtenIds();
        // Even the case that changes no value must write its three parameters. The assertion also
        // guards the iterator arithmetic below, which needs at least three ids.
        ASSERT_GE (ids.size(), 3u);
        // Only the first group of three is compared, so the test does not depend on how many steps
        // the drag is split into.
        EXPECT_EQ (std::vector<int> (ids.begin(), ids.begin() + 3), (std::vector<int> { freqId (0), gainId (0), qId (0) }));
        for (const auto& e : f.processor->log)
        {
            if (e.kind == 's')
                EXPECT_EQ (e.sender, static_cast<ZnAutomationControl*> (&f.view()));
        }
    }
    // The last case leaves band 0 soloed; this undoes it before the fixture goes away.
    f.eq().setSoloInstanceIndex (-1);
}

TEST (EQCurveEditor, HoverSelectsTheBandUnderThePointerAndTheStripFollows)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    removeAllBands (f);
    setBand (f, 1, { 2, 100.0f, 6.0f });
    setBand (f, 5, { 2, 5000.0f, -6.0f });
    f.poll();
    EXPECT_EQ (f.curve().selectedBand, 5) << "the highest activated band";
    const auto p1 = f.curve().bands[1].position;
    // The hit area is wider than the exact point: 8 right and 9 up still selects the band, while
    // 10 to the right, tried below, does not.
    f.mouse (f.curve(), p1 + juce::Point<int> (8, -9), {}, f.nextTime());
    UiTest::pumpMessages (20);
    EXPECT_EQ (f.curve().selectedBand, 1);
    EXPECT_EQ (f.view().bandLabel.getText(), "Q2");
    // The colour index is one above the band index: band 1 uses entry 2.
    EXPECT_EQ (f.view().bandLabel.findColour (juce::Label::textColourId), FXPointImages::pointColors_[2]);
    EXPECT_EQ (f.view().freqSlider.paramId_, freqId (1));
    // Outside every point: the selection stays.
    f.mouse (f.curve(), p1 + juce::Point<int> (10, 0), {}, f.nextTime());
    UiTest::pumpMessages (20);
    EXPECT_EQ (f.curve().selectedBand, 1);
}

TEST (EQCurveEditor, ADoubleClickAddsTheLowestFreeBandByTheRule)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    removeAllBands (f);
    setBand (f, 0, { 2, 1000.0f, 0.0f });
    f.poll();
    const int x50Hz = 142, x2kHz = 677;   // columns of about 50 Hz and 2 kHz
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        int band, type;   // band -1: nothing added
        float gain;
    };
    // The cases build on each other, so their order matters. Band 0 exists at the start. The first
    // click at 50 Hz adds band 1 as a low cut, at 0 dB although row 40 means about 12 dB. The
    // second click at the same place finds that low cut and adds band 2 as a peak at the clicked
    // gain. The refused clicks use up no band, so the last case still gets band 4.
    const Case cases[] = {
        { "at 50 Hz without a low cut: a low cut at 0 dB", { x50Hz, 40 }, 1, 0, 0.0f },
        { "at 50 Hz with a low cut: a peak at the clicked gain", { x50Hz, 40 }, 2, 2, gainAtRow (40) },
        { "at 2 kHz: a peak", { x2kHz, 150 }, 3, 2, gainAtRow (150) },
        { "within 9 px of the left edge", { 8, 100 }, -1, 0, 0.0f },
        { "within 9 px of the bottom edge", { 500, 196 }, -1, 0, 0.0f },
        { "on the right edge's last column inside", { 1010, 100 }, 4, 2, gainAtRow (100) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.processor->log.clear();
        f.doubleClick (f.curve(), c.at);
        if (c.band < 0)
        {
            EXPECT_TRUE (f.writtenIds().empty());
            continue;
        }
        const auto b = f.band (c.band);
        EXPECT_TRUE (b.activated && b.enabled);
        EXPECT_EQ (b.type, c.type);
        EXPECT_NEAR (b.frequency, frequencyAtColumn (c.at.x), 1.0f + b.frequency * 0.002f);
        EXPECT_NEAR (b.gain, c.gain, 0.02f);
        EXPECT_FLOAT_EQ (b.q, 1.0f);
        EXPECT_EQ (b.order, 2);
        // Activation is the last of the seven writes, so the new band has all its values before it
        // comes into play.
        EXPECT_EQ (f.writtenIds(), (std::vector<int> { typeId (c.band), freqId (c.band), gainId (c.band), qId (c.band),
                                                      orderId (c.band), enabledId (c.band), activatedId (c.band) }));
        EXPECT_EQ (f.curve().selectedBand, c.band);
        EXPECT_NE (f.eq().getFilter (c.band), nullptr);
        // The selection is already right before the messages run; the strip's label is checked
        // only after them.
        UiTest::pumpMessages (10);
        EXPECT_EQ (f.view().bandLabel.getText(), "Q" + juce::String (c.band + 1)) << "the strip shows the new band";
    }

    // Eight bands: no ninth.
    for (int b = 5; b < 8; ++b)
        setBand (f, b, { 2, 300.0f * (float) b });
    f.poll();
    f.processor->log.clear();
    // Inside the graph and away from every point, so only the full set of bands can be the reason
    // that nothing is written.
    f.doubleClick (f.curve(), { 300, 100 });
    EXPECT_TRUE (f.writtenIds().empty());
}

TEST (EQCurveEditor, ABandChangedFromOutsideMovesItsPointAtTheNextPoll)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    removeAllBands (f);
    setBand (f, 2, { 2, 1000.0f, 0.0f });
    f.poll();
    EXPECT_EQ (f.curve().bands[2].position, juce::Point<int> (577, 102));
    f.hostSets (freqId (2), 100.0f);
    f.hostSets (gainId (2), 9.0f);
    EXPECT_EQ (f.curve().bands[2].position, juce::Point<int> (577, 102)) << "not before the poll";
    f.poll();
    // For 100 Hz and 9 dB this works out at column 243.2 and row 55.75, rounded to (243, 56). The
    // 2.0f is log10 of 100, and the second 9.0f in the row is 18 - 9 dB.
    EXPECT_EQ (f.curve().bands[2].position, juce::Point<int> ((int) std::lround (1.0f + (2.0f - std::log10 (20.0f) + 27.0f / 1001.0f) * 1001.0f / 3.0f),
                                                             (int) std::lround (9.0f + 9.0f * 187.0f / 36.0f)));
    EXPECT_EQ (f.view().freqSlider.getValue(), 100.0);

    // A band added from outside leaves the selection; the selected band
    // deactivated from outside hands it to the highest band left.
    setBand (f, 6, { 2, 4000.0f });
    f.poll();
    EXPECT_EQ (f.curve().selectedBand, 2);
    // Band 6 has to be selected by hand first, because its activation from outside did not take
    // the selection from band 2.
    f.mouse (f.curve(), f.curve().bands[6].position, {}, f.nextTime());
    UiTest::pumpMessages (10);
    ASSERT_EQ (f.curve().selectedBand, 6);
    f.hostSets (activatedId (6), -1.0f);
    f.poll();
    EXPECT_EQ (f.curve().selectedBand, 2);
    EXPECT_EQ (f.view().bandLabel.getText(), "Q3");
}

TEST (EQCurveEditor, APeakCurveReachesItsGainAndTheSumIsFlatWithoutBands)
{
    SKIP_WITHOUT_DISPLAY();
    EQViewFixture f;
    removeAllBands (f);
    f.poll();
    // Without bands the sum is a horizontal line at 102.5, the exact 0 dB height halfway between
    // rows 9 and 196.
    const auto flat = f.curve().summedCurve.getBounds();
    EXPECT_NEAR (flat.getY(), 102.5f, 0.01f);
    EXPECT_NEAR (flat.getHeight(), 0.0f, 0.01f);

    setBand (f, 0, { 2, 1234.0f, 9.0f, 8.0f });
    f.poll();
    const auto& m = f.curve().bands[0].magnitudes;
    ASSERT_EQ (m.size(), 500u);
    // At Q 8 the peak is narrow: 500 values reach 9 dB within 0.01 only if one of them lies very
    // close to 1234 Hz.
    EXPECT_NEAR (*std::max_element (m.begin(), m.end()), 9.0f, 0.01f);

    // A rate change recomputes the curves at the new rate: the same
    // frequencies in Hz, other angular frequencies, the same peak.
    const auto before = f.curve().curveFrequencies;
    f.eq().setSampleRate (96000.0f);
    UiTest::pumpMessages (20);
    ASSERT_EQ (f.curve().curveFrequencies.size(), before.size());
    // Angular frequency is proportional to Hz divided by the sample rate, so the same Hz at 96000
    // instead of 44100 shrinks every entry to about 0.459 of its old value. Entry 100 stands for
    // the whole list.
    EXPECT_NEAR (f.curve().curveFrequencies[100] / before[100], 44100.0f / 96000.0f, 1e-4f);
    EXPECT_NEAR (*std::max_element (f.curve().bands[0].magnitudes.begin(), f.curve().bands[0].magnitudes.end()), 9.0f, 0.01f);
    f.eq().setSampleRate (44100.0f);
}
