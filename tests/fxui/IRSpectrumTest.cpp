// The impulse-response spectrum: line layout by pre-delay zone, flat
// frames, short responses and a seeded response against its picture.
#include "ui/UiTestSupport.h"

#include "fxui/IRSpectrumUI.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A decaying noise burst from a fixed seed: length samples, both channels. */
juce::AudioBuffer<float> seededResponse (int length, juce::int64 seed)
{
    juce::AudioBuffer<float> b (2, length);
    juce::Random random (seed);
    for (int i = 0; i < length; ++i)
    {
        const float v = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) length);
        b.setSample (0, i, v);
        b.setSample (1, i, v);
    }
    return b;
}

/** Whether a path is a horizontal line (height 0). */
bool isFlat (const juce::Path& p)
{
    return ! p.isEmpty() && p.getBounds().getHeight() < 0.01f;
}

juce::Image drawn (IRSpectrumUI& s)
{
    juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    s.paint (g);
    return image;
}
} // namespace

TEST (IRSpectrum, PreDelayZonesPutFlatLinesBehindOrInFrontOfTheNineFrames)
{
    IRSpectrumUI s;
    s.setSize (479, 180);
    s.updatePaths();
    EXPECT_TRUE (s.lines().size() == 12 && s.lines()[0].isEmpty()) << "no response yet: nothing to draw";

    s.updateIRData (seededResponse (30000, 7), 44100.0f);
    ASSERT_EQ (s.frames().size(), 9u);
    struct Case { int zone; int firstFrameLine; };
    for (const auto c : { Case { 0, 0 }, Case { 1, 1 }, Case { 3, 3 } })
    {
        SCOPED_TRACE (c.zone);
        s.preDelayZone = c.zone;
        s.updatePaths();
        ASSERT_EQ (s.lines().size(), 12u);
        for (int k = 0; k < 12; ++k)
        {
            const bool frame = k >= c.firstFrameLine && k < c.firstFrameLine + 9;
            EXPECT_EQ (isFlat (s.lines()[(size_t) k]), ! frame) << "line " << k;
            const auto bounds = s.lines()[(size_t) k].getBounds();
            EXPECT_EQ (bounds.getX(), (float) (11 - k)) << "line " << k << " starts at leftX - k";
            EXPECT_EQ (bounds.getRight(), (float) (478 - 10 * (11 - k)));
            EXPECT_EQ (bounds.getBottom(), (float) (124 + 5 * k));
        }
        // Pre-delay lines faint at the back, the first frame opaque.
        for (int k = 0; k < c.zone; ++k)
            EXPECT_EQ (s.alphaOf (k, 12), juce::roundToInt ((k + 1) * 0.1f * 255.0f));
        EXPECT_EQ (s.alphaOf (c.zone, 12), 255);
        EXPECT_EQ (s.alphaOf (11, 12), juce::roundToInt ((1.0f - (11 - c.zone) * 0.9f / 11.0f) * 255.0f));
    }
}

TEST (IRSpectrum, ZonesFollowThePreDelay)
{
    struct Case { float ms; int zone; };
    for (const auto c : { Case { 0, 0 }, Case { 100, 0 }, Case { 124.9f, 0 }, Case { 125, 1 }, Case { 249, 1 },
                          Case { 250, 2 }, Case { 300, 2 }, Case { 375, 3 }, Case { 500, 3 } })
        EXPECT_EQ (IRSpectrumUI::zoneOf (c.ms), c.zone) << c.ms;
}

TEST (IRSpectrum, SilenceAndShortResponsesDrawFlatAndStayInsideTheBuffer)
{
    IRSpectrumUI s;
    s.setSize (479, 180);

    // Silence: every level at the floor, every line flat, also the curves'
    // lead-in 35 pixels in.
    juce::AudioBuffer<float> silence (2, 20000);
    silence.clear();
    s.updateIRData (silence, 44100.0f);
    s.updatePaths();
    for (const auto& line : s.lines())
        EXPECT_TRUE (isFlat (line));
    for (double v : s.frames()[0].levels)
        ASSERT_DOUBLE_EQ (v, -130.0 + 55.0);

    // Shorter than 9 hops + 2048 samples: the frames past the end read
    // silence, none reads outside (the buffer is exactly this long).
    for (int length : { 3723, 1000, 1, 0 })
    {
        SCOPED_TRACE (length);
        auto response = seededResponse (length, 3);
        s.updateIRData (response, 44100.0f);
        s.updatePaths();
        ASSERT_EQ (s.frames().size(), 9u);
        for (const auto& frame : s.frames())
            for (double v : frame.levels)
                ASSERT_TRUE (std::isfinite (v));
    }
}

TEST (IRSpectrum, ASeededResponseMatchesItsPicture)
{
    IRSpectrumUI s;
    s.setSize (479, 180);
    s.updateIRData (seededResponse (40000, 20261214), 44100.0f);
    s.preDelayZone = 1;
    s.updatePaths();
    const auto at44 = drawn (s);
    EXPECT_TRUE (UiTest::matchesGolden (at44, "ir-spectrum-seeded"));

    // At 48 kHz the axis reaches 24 kHz: the same frames draw other curves.
    s.updateIRData (seededResponse (40000, 20261214), 48000.0f);
    s.updatePaths();
    const auto at48 = drawn (s);
    int differing = 0;
    for (int y = 0; y < at44.getHeight(); ++y)
        for (int x = 0; x < at44.getWidth(); ++x)
            differing += at44.getPixelAt (x, y) != at48.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 100);
}
