/*
 * Checks a filter design library against values worked out independently of it. A helper rebuilds
 * the analog pole positions from order and Q, and both the prototype test and the magnitude test
 * take their expectations from it. The digital tests call setup first and then read stages,
 * response or layout from the same object. The remaining cases cover gain normalisation, band
 * edges beyond the valid range, refused frequencies and the copied pole-zero sets.
 */
#include "dsp/Butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Dsp;

namespace
{
using LowPass6 = Butterworth::Design::LowPass<6>;
using HighPass6 = Butterworth::Design::HighPass<6>;
using BandPass6 = Butterworth::Design::BandPass<6>;

// The analog prototype's poles written out from the resonance rule and the pole list of the design.
std::vector<complex_t> expectedPrototypePoles (int n, double q)
{
    std::vector<complex_t> poles;
    // A first-order design has no conjugate pair to move, so q has no influence here.
    if (n == 1)
        return { complex_t (-1.0, 0.0) };
    // The two branches meet at q = 1, where theta is pi/4 and the pair is -1 +- j. Above 1 the
    // real part shrinks towards the imaginary axis: q = 40 gives theta = 0.475 pi and a real part
    // of about -0.079. Below 1 the imaginary part shrinks instead: q = 1/50 gives theta = 0.025 pi
    // and an imaginary part of about 0.079.
    if (q >= 1.0)
    {
        const double theta = M_PI / 4 + 0.225 * M_PI * (q - 1.0) / 39.0;
        poles.push_back ({ -1.0 / std::tan (theta), 1.0 });
    }
    else
    {
        const double theta = M_PI / 4 - 0.225 * M_PI * (1.0 / q - 1.0) / 49.0;
        poles.push_back ({ -1.0, std::tan (theta) });
    }
    poles.push_back (std::conj (poles.back()));
    // Starts at 3 because the resonant pair takes the place of k = 1. For n = 6, k = 3 and 5 give
    // 90 + 45 = 135 and 90 + 75 = 165 degrees.
    for (int k = 3; k < n; k += 2)
    {
        poles.push_back (std::polar (std::sqrt (2.0), M_PI / 2 + k * M_PI / (2.0 * n)));
        poles.push_back (std::conj (poles.back()));
    }
    // The real pole of an odd order has magnitude 1, not sqrt2 like the fixed pairs.
    if (n % 2 == 1)
        poles.push_back ({ -1.0, 0.0 });
    return poles;
}

// |H(j omega)| of the all-pole prototype normalised to 1 at DC.
double prototypeMagnitude (const std::vector<complex_t>& poles, double omega)
{
    // Each factor -p / (j omega - p) is 1 at omega = 0, so the product needs no separate gain
    // correction.
    complex_t h (1.0);
    for (auto p : poles)
        h *= -p / (complex_t (0.0, omega) - p);
    return std::abs (h);
}

double db (double x) { return 20.0 * std::log10 (x); }

// The response takes frequency in cycles per sample, so 0.5 stands for Nyquist.
template <class Design>
double magnitudeAt (const Design& d, double f, double fs) { return std::abs (d.response (f / fs)); }

// Compares without regard to position, because the expected list and the design's sets need not
// share an order.
bool containsPole (const std::vector<complex_t>& poles, complex_t p)
{
    for (auto e : poles)
        if (std::abs (e - p) < 1e-12)
            return true;
    return false;
}
} // namespace

TEST (ButterworthPrototype, PolesFollowTheResonanceRule)
{
    struct Case { int order; double q; };
    const Case cases[] = { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 2, 40 }, { 6, 16 },
                           { 2, 1.0 / 50 }, { 4, 0.7071 }, { 3, 0.25 }, { 5, 2.5 } };
    for (const auto& c : cases)
    {
        Butterworth::AnalogLowPass proto;
        // A set holds up to two poles, so three sets are enough for order 6.
        PoleZeroSet storage[3];
        proto.setStorage (6, storage);
        proto.design (c.order, c.q);

        const auto expected = expectedPrototypePoles (c.order, c.q);
        // Counts single poles, conjugates included, whereas the loop below walks sets and looks at
        // the first pole of each.
        ASSERT_EQ (proto.getNumPoles(), (int) expected.size()) << c.order;
        for (int s = 0; s < proto.getNumSets(); ++s)
        {
            EXPECT_TRUE (containsPole (expected, proto[s].poles[0])) << c.order << " q " << c.q << " set " << s;
            EXPECT_TRUE (isInfinite (proto[s].zeros[0]));
        }
        EXPECT_EQ (proto.getNormalW(), 0.0);
        EXPECT_EQ (proto.getNormalGain(), 1.0);
    }

    // Spot values: q = 1 is -1 +- j; order 6 adds sqrt2 at 135 and 165 degrees; q >= 1 keeps Im = 1.
    Butterworth::AnalogLowPass proto;
    PoleZeroSet storage[3];
    proto.setStorage (6, storage);
    proto.design (6, 1.0);
    EXPECT_NEAR (proto[0].poles[0].real(), -1.0, 1e-15);
    EXPECT_NEAR (proto[0].poles[0].imag(), 1.0, 1e-15);
    EXPECT_NEAR (std::arg (proto[1].poles[0]), 0.75 * M_PI, 1e-12);
    EXPECT_NEAR (std::arg (proto[2].poles[0]), 165.0 / 180.0 * M_PI, 1e-12);
    proto.design (2, 40.0);
    EXPECT_EQ (proto[0].poles[0].imag(), 1.0);
    EXPECT_NEAR (proto[0].poles[0].real(), -1.0 / std::tan (0.475 * M_PI), 1e-12);
    proto.design (2, 1.0 / 50);
    EXPECT_EQ (proto[0].poles[0].real(), -1.0);
    EXPECT_NEAR (proto[0].poles[0].imag(), std::tan (0.025 * M_PI), 1e-12);
}

TEST (ButterworthPrototype, ResonanceIsClampedToAStableDesign)
{
    Butterworth::AnalogLowPass proto;
    PoleZeroSet storage[3];
    proto.setStorage (6, storage);
    // Without a clamp the rule breaks down for several of these: theta passes pi/2 at a q of about
    // 44.33, so q = 100 would put the pair in the right half plane, and q = 0 would divide by
    // zero.
    for (double q : { 44.33, 100.0, 1e9, 0.0, -3.0, 1e-9, std::nan ("") })
    {
        proto.design (6, q);
        for (int s = 0; s < proto.getNumSets(); ++s)
        {
            EXPECT_TRUE (std::isfinite (proto[s].poles[0].real())) << q;
            EXPECT_LT (proto[s].poles[0].real(), 0.0) << q;
        }
    }
}

TEST (ButterworthDesign, MagnitudeMatchesThePrototypeThroughTheBilinearTransform)
{
    // Includes the rate converter's decimation filter (sixth order, 18 kHz, Q 1) near Nyquist.
    struct Setting { double fs, fc; };
    for (const Setting setting : { Setting { 44100.0, 1000.0 }, Setting { 48000.0, 18000.0 }, Setting { 96000.0, 18000.0 } })
        for (double q : { 1.0, 0.7071, 4.0, 0.3 })
            for (int order = 1; order <= 6; ++order)
            {
                const double fs = setting.fs, fc = setting.fc;
                const auto poles = expectedPrototypePoles (order, q);
                LowPass6 lp;
                HighPass6 hp;
                lp.setup (order, fs, fc, q);
                hp.setup (order, fs, fc, q);
                EXPECT_EQ (lp.getNumStages(), (order + 1) / 2);
                // The bilinear transform maps f to tan (pi f / fs). Dividing by the value at fc
                // places the set frequency at omega = 1 of the prototype.
                const double warp = std::tan (M_PI * fc / fs);
                for (double ratio : { 0.02, 0.3, 0.7077, 0.999, 1.0, 1.1, 1.4118, 1.3, 2.0, 5.0, 15.0, 21.0 })
                {
                    const double f = ratio * fc;
                    // Must skip rather than leave the loop, since the ratios are not sorted: at 48
                    // kHz with fc = 18 kHz, 1.4118 lands at 25412 Hz and is dropped, while the
                    // following 1.3 gives 23400 Hz and is still checked.
                    if (f >= 0.499 * fs)
                        continue;
                    const double t = std::tan (M_PI * f / fs);
                    const double lpExpected = prototypeMagnitude (poles, t / warp);
                    // A high pass is the prototype with omega replaced by 1 / omega, hence the
                    // swapped quotient.
                    const double hpExpected = prototypeMagnitude (poles, warp / t);
                    EXPECT_NEAR (db (magnitudeAt (lp, f, fs)), db (lpExpected), 1e-6) << "lp order " << order << " q " << q << " f " << f;
                    EXPECT_NEAR (db (magnitudeAt (hp, f, fs)), db (hpExpected), 1e-6) << "hp order " << order << " q " << q << " f " << f;
                }
            }
}

TEST (ButterworthDesign, SecondOrderDesignPoints)
{
    const double fs = 44100.0, fc = 1000.0;
    LowPass6 lp;
    lp.setup (2, fs, fc, 1.0);
    // With poles -1 +- j the squared magnitude is 4 / (4 + omega^4), which is 4/5 at the set
    // frequency.
    EXPECT_NEAR (db (magnitudeAt (lp, fc, fs)), 10.0 * std::log10 (4.0 / 5.0), 1e-9); // -0.97 dB
    // Half power needs omega^4 = 4, so omega = sqrt2. The arctangent undoes the warping to turn
    // that back into Hz; the high pass below uses 1 / sqrt2 in the same way.
    const double f3 = fs / M_PI * std::atan (std::sqrt (2.0) * std::tan (M_PI * fc / fs));
    EXPECT_NEAR (f3, 1411.8, 0.1);
    EXPECT_NEAR (db (magnitudeAt (lp, f3, fs)), -10.0 * std::log10 (2.0), 1e-9);

    HighPass6 hp;
    hp.setup (2, fs, fc, 1.0);
    const double h3 = fs / M_PI * std::atan (std::tan (M_PI * fc / fs) / std::sqrt (2.0));
    EXPECT_NEAR (h3, 707.7, 0.1);
    EXPECT_NEAR (db (magnitudeAt (hp, h3, fs)), -10.0 * std::log10 (2.0), 1e-9);

    // Order 1 is the textbook filter: -3 dB at the set frequency.
    lp.setup (1, fs, fc, 1.0);
    EXPECT_NEAR (db (magnitudeAt (lp, fc, fs)), -10.0 * std::log10 (2.0), 1e-9);
}

TEST (ButterworthDesign, GainIsNormalisedAndSpreadEvenly)
{
    const double fs = 48000.0;
    for (int order = 1; order <= 6; ++order)
    {
        LowPass6 lp;
        HighPass6 hp;
        BandPass6 bp;
        lp.setup (order, fs, 3000.0, 2.0);
        hp.setup (order, fs, 3000.0, 0.5);
        bp.setup (order, fs, 2000.0, 500.0);
        EXPECT_NEAR (std::abs (lp.response (0.0)), 1.0, 1e-12) << order;
        EXPECT_NEAR (std::abs (hp.response (0.5)), 1.0, 1e-12) << order;
        // This is an angle in radians per sample, so it is divided by 2 pi before being passed to
        // response.
        const double bpNormal = bp.getDigitalLayout().getNormalW();
        EXPECT_NEAR (std::abs (bp.response (bpNormal / (2.0 * M_PI))), 1.0, 1e-9) << order;
        // The band-pass transform doubles the pole count, so order n fills n two-pole stages,
        // where the low pass needs half as many, rounded up.
        EXPECT_EQ (bp.getNumStages(), order);
        // The geometric centre of the band edges.
        const double w1 = 2 * M_PI * 1750.0 / fs, w2 = 2 * M_PI * 2250.0 / fs;
        // The mean is taken on the warped edges, so the peak sits near 1985 Hz rather than at the
        // 2000 Hz passed to setup.
        EXPECT_NEAR (bpNormal, 2.0 * std::atan (std::sqrt (std::tan (w1 / 2) * std::tan (w2 / 2))), 1e-12);
        EXPECT_NEAR (std::abs (bp.response (0.0)), 0.0, 1e-9);

        // Every stage carries the same factor: the product of the b0s divided by the unscaled
        // b0s (1, or -Re zero for a single pole) is stageScale^stages.
        for (int s = 0; s < lp.getNumStages(); ++s)
            EXPECT_NEAR (lp[s].b0, lp.getStageScale(), 1e-15) << order << " stage " << s;
    }
}

TEST (ButterworthDesign, BandPassEdgesAreClampedNotRejected)
{
    const double fs = 44100.0;
    BandPass6 low, high;
    low.setup (2, fs, 10.0, 1000.0);    // lower edge below zero
    high.setup (2, fs, 22000.0, 1000.0); // upper edge above Nyquist
    // The requested edges are -490 to 510 Hz and 21500 to 22500 Hz, the latter against a Nyquist
    // frequency of 22050 Hz.
    for (const auto* bp : { &low, &high })
    {
        EXPECT_EQ (bp->getNumStages(), 2);
        for (int s = 0; s < bp->getNumStages(); ++s)
        {
            EXPECT_TRUE (std::isfinite ((*bp)[s].a1));
            EXPECT_TRUE (std::isfinite ((*bp)[s].b0));
        }
        for (double f : { 100.0, 5000.0, 21000.0 })
            EXPECT_TRUE (std::isfinite (std::abs (bp->response (f / fs))));
    }
}

TEST (ButterworthDesign, RefusesFrequenciesOutsideTheBandAndKeepsThePreviousDesign)
{
    LowPass6 lp;
    lp.setup (2, 44100.0, 1000.0, 1.0);
    const double a1 = lp[0].a1;
    for (double f : { 0.0, -5.0, 22050.0, 30000.0, std::nan ("") })
    {
        // Asks for order 4, which would give two stages, so a count of 1 afterwards shows that the
        // order was left alone along with the coefficients.
        lp.setup (4, 44100.0, f, 1.0);
        EXPECT_EQ (lp.getNumStages(), 1) << f;
        EXPECT_EQ (lp[0].a1, a1) << f;
    }
}

TEST (ButterworthDesign, PoleZerosCopyTheDigitalLayout)
{
    LowPass6 lp;
    lp.setup (5, 44100.0, 2000.0, 1.0);
    const auto sets = lp.getPoleZeros();
    // Order 5 makes two conjugate pairs and one real pole; the real pole is expected in the last
    // set.
    ASSERT_EQ (sets.size(), 3u);
    EXPECT_TRUE (sets[2].isSinglePole());
    for (const auto& s : sets)
    {
        // A pole inside the unit circle means a stable filter. The prototype's zeros at infinity
        // land on z = -1 under the bilinear transform, which the next check relies on.
        EXPECT_LT (std::abs (s.poles[0]), 1.0);
        EXPECT_NEAR (s.zeros[0].real(), -1.0, 1e-15);
    }
}
