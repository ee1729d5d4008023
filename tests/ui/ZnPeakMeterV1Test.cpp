// The output meter: rows from levels over the 60 dB scale, both bars, and
// the instrument's level followers as its source.
#include "WidgetTestSupport.h"

#include "engine/ZnInstrument.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnPeakMeterV1.h"

#include <limits>

namespace
{
// Every pixel starts opaque orange, so the number of orange pixels found after a paint equals the
// bar area drawn, for example 12 columns * 88 rows = 1056.
juce::Image solidBar (int w, int h)
{
    juce::Image bar (juce::Image::ARGB, w, h, true);
    bar.clear (bar.getBounds(), juce::Colours::orange);
    return bar;
}

// Calls paint() directly on a transparent canvas, so no window is needed and an undrawn pixel
// cannot match the bar's colour. The canvas takes the meter's size, so setSize() has to come
// first.
juce::Image paintMeter (ZnPeakMeterV1& meter)
{
    juce::Image out (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (out);
    meter.paint (g);
    return out;
}
} // namespace

// The level is turned into dB and scaled so that -60 dB spans the full bar height. The result
// counts rows from the top, so 0 draws the whole bar and 97, the height itself, leaves no row to
// draw.
TEST (ZnPeakMeterV1, FirstRowFromLevel)
{
    struct Case { float level; int row; };
    const Case cases[] = {
        { 0.5f, 9 },            // -6.02 dB: (int)(97 * -0.10034) = -9
        { 1.0f, 0 },
        { 4.0f, 0 },            // above 0 dB: the whole bar
        { 0.001f, 97 },         // -60 dB: nothing
        { 0.0008f, 97 },        // between -65 and -60 dB: nothing
        { 0.0005f, 97 },        // below -65 dB
        { 0.0f, 97 },
        { 0.0316228f, 48 },     // -30 dB: (int)(97 * -0.5) = -48
        { std::numeric_limits<float>::infinity(), 0 },
        { std::numeric_limits<float>::quiet_NaN(), 97 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZnPeakMeterV1::firstRow (c.level, 97), c.row) << c.level;
}

TEST (ZnPeakMeterV1, DrawsBothBarsFromTheInstrumentsFollowers)
{
    ZnInstrument instrument;
    ZnPeakMeterV1 meter (&instrument, solidBar (12, 97));
    meter.setSize (30, 97);
    EXPECT_EQ (meter.imageWidth, 12);
    EXPECT_EQ (meter.imageHeight, 97);

    // Row 9 is the first one drawn for 0.5, which leaves 97 - 9 = 88 rows of 12 pixels.
    struct Case { float left, right; int leftPixels, rightPixels; };
    const Case cases[] = {
        { 0.5f, 0.0005f, 12 * 88, 0 },      // rows 9..96 on the left, nothing on the right
        { -0.5f, 1.0f, 12 * 88, 12 * 97 },  // magnitudes: a negative follower value reads as its size
        { 0.0f, 0.0f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // The levels are stored straight into the followers' atomics, so no audio has to run
        // through the instrument.
        instrument.leftLevel.level.store (c.left);
        instrument.rightLevel.level.store (c.right);
        const auto out = paintMeter (meter);
        // leftLevel is refreshed by painting, so it can only be checked after paintMeter().
        EXPECT_FLOAT_EQ (meter.leftLevel, std::abs (c.left));
        EXPECT_EQ (UiTest::countPixelsNear (out, { 0, 0, 12, 97 }, juce::Colours::orange, 2), c.leftPixels) << c.left;
        // The right bar sits flush with the right edge: 30 wide minus a 12-pixel image puts it at
        // x = 18, with columns 12 to 17 as the gap.
        EXPECT_EQ (UiTest::countPixelsNear (out, { 18, 0, 12, 97 }, juce::Colours::orange, 2), c.rightPixels) << c.right;
        EXPECT_EQ (UiTest::countPixelsNear (out, { 12, 0, 6, 97 }, juce::Colours::orange, 2), 0);
        // Both cases that draw a left bar have magnitude 0.5, so rows 0 to 8 must be empty. A new
        // case with another left level would need its own row count here.
        if (c.leftPixels > 0)   // the bar is drawn unscaled from row d down
            EXPECT_EQ (UiTest::countPixelsNear (out, { 0, 0, 12, 9 }, juce::Colours::orange, 2), 0);
    }
}

TEST (ZnPeakMeterV1, MissingInstrumentOrImageDrawsNothing)
{
    ZnPeakMeterV1 noInstrument (nullptr, solidBar (12, 97));
    noInstrument.setSize (30, 97);
    const auto out = paintMeter (noInstrument);
    EXPECT_EQ (UiTest::countPixelsNear (out, out.getBounds(), juce::Colours::orange, 2), 0);

    // An invalid image gives a size of 0 x 0, yet paint() still reads the follower: leftLevel
    // becomes 1 although there is nothing to draw.
    ZnInstrument instrument;
    instrument.leftLevel.level.store (1.0f);
    ZnPeakMeterV1 noImage (&instrument, juce::Image());
    noImage.setSize (30, 97);
    EXPECT_EQ (noImage.imageWidth, 0);
    EXPECT_EQ (noImage.imageHeight, 0);
    paintMeter (noImage);
    EXPECT_FLOAT_EQ (noImage.leftLevel, 1.0f);
}

TEST (ZnPeakMeterV1, MainPageBarIsTwelveByNinetySeven)
{
    const auto bar = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_445,
                                                      BinaryDataCommon::temp_binary_data_445Size);
    // The meter takes its bar size from the image in the constructor, so neither an instrument nor
    // setSize() is needed here.
    ZnPeakMeterV1 meter (nullptr, bar);
    EXPECT_EQ (meter.imageWidth, 12);
    EXPECT_EQ (meter.imageHeight, 97);
}
