#include "dsp/CfAttRelEnvelope.h"
#include "dsp/EnvelopeDetectorV1.h"
#include "dsp/ZnCompressorV1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
double entryAt (const ZnLKTable& t, double inputDb)
{
    return t.values[(size_t) std::lround ((inputDb - t.start) / t.step)];
}

std::unique_ptr<ZnLKTable> tableFor (float threshold, float ratio, bool softKnee = false)
{
    PivotPointCollection c;
    c.setThresholdAndRatio (threshold, ratio);
    if (softKnee)
        c.setKneeFactor (0.5f);
    return c.genLKTable();
}

double db (double g) { return 20.0 * std::log10 (g); }
} // namespace

TEST (CompressorEnvelopes, CoefficientsFollowTheTimeConstantRule)
{
    EnvelopeDetectorV1 e (10.0, 44100.0);
    EXPECT_DOUBLE_EQ (e.getCoeff(), 1.0 - std::exp (-2200.0 / (10.0 * 44100.0)));
    e.setSampleRate (48000.0);
    EXPECT_DOUBLE_EQ (e.getCoeff(), 1.0 - std::exp (-2200.0 / (10.0 * 48000.0)));
    e.setTcSamples (100);
    EXPECT_DOUBLE_EQ (e.getCoeff(), 1.0 - std::exp (-0.022));
    EXPECT_NEAR (e.getTc(), 100000.0 / 48000.0, 1e-12);

    CfAttRelEnvelope cf (1.0, 1.0);
    cf.setAttack (10.0);
    cf.setRelease (100.0);
    EXPECT_DOUBLE_EQ (cf.attack().getTc(), 40.0);
    EXPECT_DOUBLE_EQ (cf.release().getTc(), 250.0);
}

TEST (CompressorCurve, GainTableMatchesTheThresholdAndRatioCurve)
{
    struct Case
    {
        float threshold, ratio;
        double at9, at0;
    };
    for (const Case c : { Case { -18.0f, 4.0f, 0.4597, 0.2113 }, Case { -21.0f, 2.0f, 0.5012, 0.2985 } })
    {
        auto t = tableFor (c.threshold, c.ratio);
        ASSERT_EQ (t->values.size(), 1201u);
        EXPECT_EQ (t->start, -60.0);
        for (double in = -60.0; in <= c.threshold; in += 0.05)
            ASSERT_NEAR (entryAt (*t, in), 1.0, 1e-9) << in;
        EXPECT_NEAR (entryAt (*t, -9.0), c.at9, 5e-5);
        EXPECT_NEAR (entryAt (*t, 0.0), c.at0, 5e-5);
        // Above the threshold the output follows T + (in - T) / R exactly.
        for (double in = c.threshold + 0.05; in <= 0.0; in += 0.05)
            ASSERT_NEAR (db (entryAt (*t, in)), (c.threshold + (in - c.threshold) / c.ratio) - in, 1e-4) << in;
    }
}

TEST (CompressorCurve, ThresholdZeroGivesUnityEverywhere)
{
    auto t = tableFor (0.0f, 4.0f);
    for (double v : t->values)
        ASSERT_DOUBLE_EQ (v, 1.0);
}

TEST (CompressorCurve, SoftKneeIsClampedToTheRangeAndRoundsTheCorner)
{
    PivotPointCollection c;
    c.setThresholdAndRatio (-50.0f, 4.0f);
    c.setKneeFactor (0.5f);
    const auto& k = c.pathGenerator().knees().front();
    EXPECT_FLOAT_EQ (k.x1, -60.0f);
    EXPECT_FLOAT_EQ (k.x2, -30.0f);
    EXPECT_FLOAT_EQ (k.y2, -50.0f + 20.0f / 4.0f);

    auto hard = tableFor (-18.0f, 4.0f);
    auto soft = tableFor (-18.0f, 4.0f, true);
    // The knee runs from -33 to -3 dB; below it and at the top both curves agree.
    EXPECT_NEAR (entryAt (*soft, -40.0), 1.0, 1e-9);
    EXPECT_NEAR (db (entryAt (*soft, -18.0)), -1.40625, 0.01); // the arc's midpoint (t = 0.5) lies at x = -18
    EXPECT_NEAR (entryAt (*soft, 0.0), entryAt (*hard, 0.0), 1e-4);
    for (size_t i = 0; i < soft->values.size(); ++i)
    {
        ASSERT_GT (soft->values[i], 0.0) << i;
        ASSERT_LE (soft->values[i], hard->values[i] + 1e-9) << i; // below the corner, never above
    }
}

TEST (CompressorCurve, UnreachedEntriesContinueTheCurveInsteadOfMuting)
{
    PivotPointCollection c;
    c.setPoints ({ { -60.0f, -60.0f }, { -30.0f, -30.0f }, { -10.0f, -20.0f } }); // ends at -10 dB in
    auto t = c.genLKTable();
    // Slope 0.5 continued: at 0 dB in, out = -15 dB.
    EXPECT_NEAR (db (entryAt (*t, 0.0)), -15.0, 1e-4);
    EXPECT_NEAR (db (entryAt (*t, -5.0)), -12.5, 1e-4);
}

TEST (Compressor, TableHandOverAdoptsOnlyTheNewestAndIgnoresTinyChanges)
{
    ZnCompressorV1 comp;
    ASSERT_TRUE (comp.adoptPendingTable());
    EXPECT_NEAR (entryAt (*comp.getTable(), 0.0), 0.2113, 5e-5);
    EXPECT_FALSE (comp.adoptPendingTable());

    comp.setThreshold (-30.0f);
    comp.setThreshold (-20.0f);
    ASSERT_TRUE (comp.adoptPendingTable());
    EXPECT_NEAR (db (entryAt (*comp.getTable(), 0.0)), -15.0, 1e-4); // -20 + 20/4
    EXPECT_FALSE (comp.adoptPendingTable());

    comp.setThreshold (-20.005f);
    EXPECT_FALSE (comp.hasPendingTable());
    comp.setRatio (4.005f);
    EXPECT_FALSE (comp.hasPendingTable());
    EXPECT_DOUBLE_EQ (comp.autoMakeupOffset.load(), 0.5 * -20.0 * (1.0 - 1.0 / 4.0));

    // The soft knee builds its table at once.
    comp.setSoftKnee (true);
    EXPECT_TRUE (comp.hasPendingTable());
}

TEST (Compressor, StaticGainEdges)
{
    ZnCompressorV1 comp;
    comp.adoptPendingTable();
    EXPECT_EQ (comp.staticGain (0.0005), 1.0);                            // -66 dB: below the table
    EXPECT_EQ (comp.staticGain (0.0), 1.0);
    EXPECT_NEAR (comp.staticGain (3.0), comp.staticGain (std::pow (10.0, -0.001 / 20.0)), 1e-12); // above 0 dB
    EXPECT_NEAR (comp.staticGain (3.0), 0.2113, 1e-3);

    // Far below the table the computed gain is exactly 1 (makeup 1 dB is not applied yet: set 0 dB,
    // which the first sample takes at once).
    comp.setMakeupGain (0.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (comp.processManualRelPeak (1e-4), 1.0);

    // A new makeup glides in over 5 ms (221 samples at 44.1 kHz), then holds.
    comp.setMakeupGain (-100.0f);
    const double first = comp.processManualRelPeak (0.5);
    EXPECT_GT (first, 0.0);
    EXPECT_LT (first, 1.0);
    for (int i = 1; i < 221; ++i)
        comp.processManualRelPeak (0.5);
    EXPECT_EQ (comp.processManualRelPeak (0.5), 0.0);
}

TEST (Compressor, PeakDetectorFallsTowardsZero)
{
    ZnCompressorV1 comp;
    comp.setCrestRelease (5.0f);
    const double rho = 1.0 - std::exp (-2200.0 / (5.0 * 44100.0));
    comp.processManualRelPeak (0.8);
    double expected = comp.getLevel();
    for (int i = 0; i < 500; ++i)
    {
        comp.processManualRelPeak (0.0);
        expected *= 1.0 - rho;
        ASSERT_NEAR (comp.getLevel(), expected, 1e-12);
    }
    EXPECT_LT (comp.getLevel(), 1e-2);
}

// A per-sample reference written from the formulas alone: peak level follower, the straight
// threshold and ratio curve in dB, the one-pole smoothing with 4 x attack and 2.5 x release.
TEST (Compressor, StepResponseMatchesAnIndependentReference)
{
    const double fs = 44100.0, attack = 10.0, release = 50.0, crestAttack = 0.5, crestRelease = 0.5;
    ZnCompressorV1 comp;
    comp.setAttack ((float) attack);
    comp.setRelease ((float) release);
    comp.setCrestAttack ((float) crestAttack);
    comp.setCrestRelease ((float) crestRelease);
    comp.setMakeupGain (0.0f);
    comp.adoptPendingTable();

    const auto coeff = [fs] (double ms) { return 1.0 - std::exp (-2200.0 / (ms * fs)); };
    const double a = coeff (crestAttack), r = coeff (crestRelease), ga = coeff (4 * attack), gr = coeff (2.5 * release);
    double level = 0.0, smoothed = 1.0;
    std::vector<double> got, ref;
    const int n = (int) fs;
    for (int i = 0; i < n; ++i)
    {
        const double x = i < n / 2 ? 1.0 : 0.0; // 0 dB step up, then silence
        level = x > level ? a * x + (1 - a) * level : level * (1 - r);
        const double ldb = level <= 0 ? -100.0 : std::max (20 * std::log10 (level), -100.0);
        const double in = std::min (ldb, -0.001);
        const double g = ldb <= -60.0 ? 1.0 : std::pow (10.0, ((in <= -18 ? in : -18 + (in + 18) / 4) - in) / 20.0);
        const double k = smoothed <= g ? gr : ga;
        smoothed = g * k + (1 - k) * smoothed;
        ref.push_back (smoothed);
        got.push_back (comp.processManualRelPeak (x));
        ASSERT_NEAR (got.back(), ref.back(), 2e-4) << i;
    }

    // 90 % of the way: 4 x attack and 2.5 x release (the rule's 2.2 time constants).
    const double low = std::pow (10.0, -13.5 / 20.0);
    const auto crossing = [&] (int from, double target, bool falling)
    {
        for (int i = from; i < n; ++i)
            if (falling ? got[(size_t) i] <= target : got[(size_t) i] >= target)
                return (i - from) * 1000.0 / fs;
        return -1.0;
    };
    EXPECT_NEAR (crossing (0, 1.0 - 0.9 * (1.0 - low), true), 4 * attack * std::log (10.0) / 2.2, 0.5);
    EXPECT_NEAR (crossing (n / 2, low + 0.9 * (1.0 - low), false), 2.5 * release * std::log (10.0) / 2.2, 1.5);
}

TEST (Compressor, AutomaticReleaseFollowsTheCrestFactor)
{
    ZnCompressorV1 comp;
    comp.setAttack (100.0f);
    comp.adoptPendingTable();
    for (int i = 0; i < 44100; ++i)
        comp.processAutoRelPeak (0.5);
    EXPECT_NEAR (comp.autoReleaseEnvelope.release().getTc(), 2.5 * (500.0 - 100.0), 1e-3);
    comp.setAttack (600.0f); // r <= 0: the smallest release
    comp.processAutoRelRms (0.25);
    EXPECT_NEAR (comp.autoReleaseEnvelope.release().getTc(), 2.5e-6, 1e-12);
}

TEST (Compressor, AutomaticMakeupWithSilenceFollowsTheGain)
{
    ZnCompressorV1 comp;
    comp.adoptPendingTable();
    comp.setAutoGain (true);
    // x = 0: x dB is -100; G = 0 - offset (1 dB); the state moves towards G, the output 10^((G - state)/20).
    const double out = comp.processManualRelPeak (0.0);
    const double G = -1.0;
    const double state = 1.0 + (G - 1.0) * comp.autoMakeupEnvelope.getCoeff();
    EXPECT_NEAR (out, std::pow (10.0, (G - state) / 20.0), 1e-6);
}
