/*
 * Feeds known signals to the equaliser's history and checks what a display would read back. Input
 * blocks go through a collector, which cuts them into hops; each finished hop is analysed, spread
 * over the display points and queued as a frame for getHistoryData. Output blocks feed the level
 * meters. The last test shows that changing the number of points empties the frame queue.
 */
#include "dsp/ZnEQHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void feed (ZnEQHistory& h, const std::vector<float>& s, int blockSize, bool input = true)
{
    for (size_t start = 0; start < s.size(); start += (size_t) blockSize)
    {
        // The block type wants a writable pointer, hence the cast; updateHistory is expected only
        // to read. The last block is shortened to what is left of the signal.
        float* ch[1] = { const_cast<float*> (s.data()) + start };
        juce::dsp::AudioBlock<float> block (ch, 1, std::min ((size_t) blockSize, s.size() - start));
        h.updateHistory (block, input);
    }
}

std::vector<float> sine (double hz, double fs, int n)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * hz * i / fs);
    return s;
}
} // namespace

TEST (EqualiserHistory, FftSizeHopAndSplineBinsPerRate)
{
    struct Case
    {
        float rate;
        int n, hop, k;
    };
    // The hop is the rate divided by 15, rounded down: 32000 / 15 gives 2133. The last column
    // matches the whole bins up to 5000 Hz, such as 5000 x 2048 / 44100 = 232. The FFT size does
    // not simply grow with the rate: 50000 gets 8192, but 96000 gets 4096.
    for (const Case c : { Case { 44100, 2048, 2940, 232 }, Case { 48000, 2048, 3200, 213 }, Case { 96000, 4096, 6400, 213 },
                          Case { 32000, 1024, 2133, 160 }, Case { 50000, 8192, 3333, 819 } })
    {
        ZnEQHistory h;
        h.setHistorySampleRate (c.rate);
        EXPECT_EQ (h.getInterpolator().getFftSize(), c.n) << c.rate;
        EXPECT_EQ (h.getCollector (true).getHop(), c.hop) << c.rate;
        EXPECT_EQ (h.getInterpolator().getSplineBinCount(), c.k) << c.rate;
        // A real transform of n samples has bins 0 to n / 2, so a higher index would read past the
        // spectrum.
        for (int bin : h.getInterpolator().getBinIndices())
            ASSERT_LE (bin, c.n / 2);
    }
    ZnEQHistory h;
    EXPECT_NEAR (h.getRiseCoefficient(), 0.993185, 1e-6);
    EXPECT_NEAR (h.getFallCoefficient(), 0.220758, 1e-6);
    const auto& f = h.getInterpolator().getDisplayFrequencies();
    ASSERT_EQ (f.size(), 501u);
    EXPECT_NEAR (f.front(), 20.0f, 1e-3);
    EXPECT_NEAR (f.back(), 20000.0f, 5.0f);
}

TEST (EqualiserHistory, AnalysisWindowEndsExactlyAtTheHopBoundary)
{
    FFTSampleCollector c (2048, 44100.0f);
    std::vector<float> ramp (3000);
    // Each sample's value is its own index, so the buffer's contents tell exactly which samples
    // were taken: 892 to 2939.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    // Blocks of 1000: the boundary (2940) falls inside the third block.
    EXPECT_FALSE (c.collect (ramp.data(), 1000));
    EXPECT_FALSE (c.collect (ramp.data() + 1000, 1000));
    ASSERT_TRUE (c.collect (ramp.data() + 2000, 1000));
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ (c.buffer()[(size_t) k], (float) (2940 - 2048 + k)) << k;
    EXPECT_EQ (c.getPosition(), 60); // the samples after the boundary count towards the next hop
}

TEST (EqualiserHistory, DcGivesATinyBinZero)
{
    FFTResultInterpolator ip (44100.0f, 501);
    // Only the first 2048 values are signal; the rest is room for the transform.
    std::vector<float> buffer (4096, 0.0f);
    std::fill (buffer.begin(), buffer.begin() + 2048, 0.5f);
    std::vector<double> m (1025);
    ip.analyse (buffer.data(), m.data());
    // A constant 0.5 would normally make bin 0 the largest. It is replaced by a tiny positive
    // number, while bin 1 still shows the signal leaking through the window.
    EXPECT_NEAR (m[0], 1e-14, 1e-20);
    EXPECT_GT (m[1], 0.1); // the window's main lobe
}

TEST (EqualiserHistory, SinePeakLandsOnTheRightDisplayPoint)
{
    for (double hz : { 150.0, 1000.0, 9000.0 })
    {
        ZnEQHistory h;
        // One second at 44100 Hz completes 15 hops, so the frame read below comes from a steady
        // sine.
        feed (h, sine (hz, 44100.0, 44100), 512);
        std::vector<EQHistoryData> in (501), out (501);
        ASSERT_TRUE (h.getHistoryData (in, out));
        int best = 0;
        for (int i = 1; i < 501; ++i)
            if (in[(size_t) i].y > in[(size_t) best].y)
                best = i;
        const auto& f = h.getInterpolator().getDisplayFrequencies();
        int nearest = 0;
        for (int i = 1; i < 501; ++i)
            if (std::abs (f[(size_t) i] - hz) < std::abs (f[(size_t) nearest] - hz))
                nearest = i;
        // The loudest point is compared with the point nearest in frequency, by index, so the
        // allowed error is one or two display steps and not a number of hertz.
        EXPECT_LE (std::abs (best - nearest), hz > 5000.0 ? 2 : 1) << hz;
    }
}

TEST (EqualiserHistory, MostFiftyHertzTicksFindNoFrame)
{
    ZnEQHistory h;
    const auto s = sine (440.0, 44100.0, 44100);
    std::vector<EQHistoryData> in (501), out (501);
    int frames = 0;
    for (int tick = 0; tick < 50; ++tick)
    {
        // A tick brings 882 samples and a hop needs 2940, so the first frame appears in the fourth
        // tick and no tick can complete two. 44100 / 2940 gives 15 frames, leaving 35 ticks
        // without one.
        std::vector<float> chunk (s.begin() + tick * 882, s.begin() + (tick + 1) * 882);
        feed (h, chunk, 441);
        frames += h.getHistoryData (in, out) ? 1 : 0;
    }
    EXPECT_EQ (frames, 15);
}

TEST (EqualiserHistory, OutputFeedsTheMetersAtFiftyValuesASecond)
{
    ZnEQHistory h;
    // 882 samples are one fiftieth of a second at 44100 Hz. Blocks of 100 do not divide that, so
    // the count has to carry over between blocks.
    std::vector<float> s (882 * 3, 0.5f);
    feed (h, s, 100, false);
    EXPECT_EQ (h.leftMeter.getSize(), 3);
    EXPECT_NEAR (h.leftMeter.getValue(), 20.0f * std::log10 (0.5f), 1e-4);
}

TEST (EqualiserHistory, SamePointNumberRebuildsNothing)
{
    ZnEQHistory h;
    // 3000 samples complete one hop and leave 60 over. Setting 501 points again must keep that
    // queued frame.
    feed (h, sine (1000.0, 44100.0, 3000), 500);
    h.setPointNumber (501);
    std::vector<EQHistoryData> in (501), out (501);
    EXPECT_TRUE (h.getHistoryData (in, out));

    // The 60 left over and these 3000 complete another hop, so a frame is waiting when the point
    // number changes; the failing read proves that it was discarded.
    feed (h, sine (1000.0, 44100.0, 3000), 500);
    h.setPointNumber (300);
    EXPECT_EQ (h.getInterpolator().getPointCount(), 300);
    std::vector<EQHistoryData> a (300), b (300);
    EXPECT_FALSE (h.getHistoryData (a, b)); // the queues start over
}
