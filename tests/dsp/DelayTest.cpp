/*
 * Checks a tempo-synced stereo delay by exact sample positions and gains. The tests set slaps,
 * grid and tempo, from which the line length follows, then push an impulse through processSection
 * in blocks and look for its echoes in the return and send buffers. One test switches on a second
 * instance, which halves the gain of each and makes the right input 7 ms late. Pan and volume
 * gains are read from a single core without running audio.
 */
#include "dsp/ZnDelayV1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (Delay, TimeFromTempoGridAndSlaps)
{
    struct Case
    {
        double bpm;
        int denominator, grid, slaps;
        int expectedLength;
    };
    // The length is slaps x denominator x grid note x 60 / BPM x 44100, with the fraction dropped.
    // The 1/32 case gives 1 x 4 x 1/32 x 60 / 300 = 0.025 s, which is 1102.5 samples and so 1102.
    // The cap of 2116800 samples is 48 s at this rate.
    const Case cases[] = {
        { 120.0, 4, 2, 3, 66150 },      // 1.5 s
        { 60.0, 4, 12, 8, 2116800 },    // 1D x 8 = 48 s: exactly the cap
        { 30.0, 4, 12, 8, 2116800 },    // 96 s: clamped to the cap
        { 60.0, 1, 1, 2, 44100 },       // construction values: 1.0 s
        { 300.7, 4, 5, 1, 1102 },       // 300 BPM, 1/32: 25 ms
        { 0.5, 4, 2, 1, 2116800 },      // 1 BPM, a quarter: 60 s, clamped
        { 120.0, 0, 2, 1, 1 },          // a denominator of 0 keeps one sample
        { 90.0, 4, 8, 5, 98000 },       // 4T x 5 at 90 BPM: 5 x 4 x 1/6 x 60 / 90 = 2.222 s
    };
    for (const auto& c : cases)
    {
        ZnDelayV1 d;
        d.setSlaps (0, c.slaps);
        d.setGrid (c.grid);
        d.updateBPM (c.bpm, c.denominator);
        EXPECT_EQ (d.instance (0).getLength(), c.expectedLength) << c.bpm << " " << c.grid;
    }
    // The tempo is held between 1 and 300 BPM and cut to a whole number, not rounded: 127.9 gives
    // 127.
    EXPECT_EQ (ZnDelayCore::limitTempo (300.7), 300.0);
    EXPECT_EQ (ZnDelayCore::limitTempo (0.5), 1.0);
    EXPECT_EQ (ZnDelayCore::limitTempo (127.9), 127.0);
}

TEST (Delay, ImpulseEchoesLandOnTheExactSamplesWithFeedbackGains)
{
    for (int blockSize : { 1, 77, 512 })
    {
        ZnDelayV1 d;
        d.setSampleRate (48000.0f);
        d.setSlaps (0, 1);
        d.setGrid (4);            // 1/16
        d.updateBPM (125.0, 4);   // 1 x 4 x 1/16 x 60 / 125 = 0.12 s = 5760 samples
        d.instance (0).setFeedbackPercent (95.0f);
        d.instance (0).setPan (50.0f);
        d.setActivated (0, true);
        d.setEnabled (0, true);
        d.setSendDb (0.0f);
        ASSERT_EQ (d.instance (0).getLength(), 5760);
        // The impulse at sample 3 echoes at 5763, 11523, 17283 and 23043; the ten extra samples
        // keep the fourth echo inside the 23050 that are run.
        const int n = 5760 * 4 + 10;
        std::vector<float> l ((size_t) n), r ((size_t) n), retL ((size_t) n), retR ((size_t) n), sL ((size_t) n), sR ((size_t) n);
        l[3] = 1.0f;
        r[3] = 1.0f;
        for (int s = 0; s < n; s += blockSize)
        {
            const int m = std::min (blockSize, n - s);
            ASSERT_TRUE (d.processSection (l.data() + s, r.data() + s, retL.data() + s, retR.data() + s, sL.data() + s, sR.data() + s, m));
        }
        for (int i = 0; i < n; ++i)
        {
            // k counts the echoes. The first returns at full level and each later one has passed
            // the feedback once more, so the levels run 1, 0.95, 0.9025, 0.857375. The input
            // itself (i = 3) must not appear in the return, hence i > 3.
            const int k = (i - 3) / 5760;
            const bool echo = i > 3 && (i - 3) % 5760 == 0;
            const float level = echo ? std::pow (0.95f, (float) (k - 1)) : 0.0f;
            ASSERT_NEAR (retL[(size_t) i], level * 0.5f, 1e-6) << i; // pan 50: left 0.5, right 1
            ASSERT_NEAR (retR[(size_t) i], level, 1e-6) << i;
            // With the send at 0 dB the send buffer still lies 9 dB below the return, a factor of
            // about 0.355.
            ASSERT_NEAR (sL[(size_t) i], level * 0.5f * std::pow (10.0f, -9.0f / 20.0f), 1e-6) << i;
        }
    }
}

TEST (Delay, SecondEnabledInstanceClearsAndUsesTheSevenMillisecondLine)
{
    ZnDelayV1 d;
    d.setSampleRate (44100.0f);
    // 7 ms is 308.7 samples at 44.1 kHz and loses its fraction; at 48 kHz it is exactly 336. The
    // new length is reported while the resize is still pending.
    EXPECT_EQ (d.getPreDelayLine().getLength(), 308);
    d.setSampleRate (48000.0f);
    EXPECT_EQ (d.getPreDelayLine().getLength(), 336);
    EXPECT_TRUE (d.getPreDelayLine().isResizePending());

    // The instances share one slap and no feedback, so one switched on later adds its single echo
    // on the same sample as the first.
    for (int i = 0; i < 3; ++i)
    {
        d.setSlaps (i, 1);
        d.instance (i).setFeedbackPercent (0.0f);
    }
    d.setGrid (5);
    d.updateBPM (300.0, 4); // 25 ms = 1200 samples
    d.setActivated (0, true);
    d.setEnabled (0, true);
    d.setSendDb (0.0f);

    const int n = 2048;
    std::vector<float> l ((size_t) n), r ((size_t) n), retL ((size_t) n), retR ((size_t) n), sL ((size_t) n), sR ((size_t) n);
    // Only the right channel gets the impulse, since that is the side made late once two instances
    // run.
    r[0] = 1.0f;
    const auto run = [&]
    {
        std::fill (retR.begin(), retR.end(), 0.0f);
        for (int s = 0; s < n; s += 512)
            d.processSection (l.data() + s, r.data() + s, retL.data() + s, retR.data() + s, sL.data() + s, sR.data() + s, 512);
    };
    const auto echoAt = [&]
    {
        for (int i = 0; i < n; ++i)
            if (retR[(size_t) i] != 0.0f)
                return i;
        return -1;
    };
    run();
    EXPECT_EQ (echoAt(), 1200); // one instance: the right input is not delayed
    d.setActivated (1, true);
    d.setEnabled (1, true);
    EXPECT_EQ (d.getCountFactor(), 0.5f);
    d.updateBPM (300.0, 4); // empties the instance lines
    run();
    EXPECT_EQ (echoAt(), 1200 + 336); // two: 7 ms late
    // Both echoes fall on sample 1200 + 336 = 1536, each scaled by the count factor 0.5, so they
    // add up to 1.
    EXPECT_NEAR (retR[1536], 0.5f * 2, 1e-6);
}

TEST (Delay, PanLawAndVolume)
{
    ZnDelayCore c;
    c.setPan (-100.0f);
    EXPECT_EQ (c.getLeftGain(), 1.0f);
    EXPECT_EQ (c.getRightGain(), 0.0f);
    // Panning lowers only the side moved away from, in a straight line: 50 to the right leaves 1 -
    // 50 / 100 on the left and full gain on the right.
    c.setPan (50.0f);
    EXPECT_EQ (c.getLeftGain(), 0.5f);
    EXPECT_EQ (c.getRightGain(), 1.0f);
    // The bottom of the volume scale is true silence, not the 0.00001 that -100 dB would give as a
    // plain conversion.
    c.setVolumeDb (-100.0f);
    EXPECT_EQ (c.getVolumeGain(), 0.0f);
    c.setVolumeDb (6.0f);
    EXPECT_NEAR (c.getVolumeGain(), 1.99526f, 1e-4);
}
