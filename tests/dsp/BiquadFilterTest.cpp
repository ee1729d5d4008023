/*
 * Checks the biquad filter's designs against closed forms, then its audio processing against the
 * response those designs predict. The helpers build a prepared filter, evaluate its transfer
 * function in double precision and generate test tones. prepare publishes a design that the audio
 * side takes up in its next process call, so the section coefficients are read after such a call,
 * while magnitudeResponse is queried straight after prepare. The last three tests drive single
 * sections directly, including the sections that glide towards their targets while a wet mix fades
 * in.
 */
#include "dsp/ZnRBJBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr float fs = 44100.0f;

// Radians per sample at fs, the unit magnitudeResponse takes: 1000 Hz gives about 0.1425, and
// Nyquist is pi.
float w (double f) { return (float) (2.0 * M_PI * f / fs); }

std::unique_ptr<BiquadFilter> designed (RBJFilterType type, float f, float q, float gainDb, int channels = 2)
{
    auto filter = std::make_unique<BiquadFilter> (channels);
    filter->prepare (type, fs, f, q, gainDb);
    return filter;
}

// The design's magnitude in double precision from the coefficients the audio side uses.
double exactDb (BiquadFilter& filter, double omega)
{
    filter.process (0, nullptr); // takes the published design
    const auto& s = filter.getSection (0);
    // z1 is one sample of delay at omega and z2 two. At omega 0 both are 1 and at pi they are -1
    // and 1, which gives the DC and Nyquist gains. The denominator's leading 1 means the stored
    // coefficients are already divided by a0.
    const std::complex<double> z1 = std::polar (1.0, -omega), z2 = std::polar (1.0, -2.0 * omega);
    return 20.0 * std::log10 (std::abs ((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2)));
}

// Starts at phase zero with amplitude 1, so the settled output's peak in dB is the filter's gain
// itself.
std::vector<float> sine (double f, int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) std::sin (2.0 * M_PI * f * i / fs);
    return x;
}
} // namespace

TEST (BiquadFilter, GainsAtTheDesignPoints)
{
    // Closed forms of the cookbook designs: the peak reaches its gain at the centre; a low shelf
    // has its gain at DC and 0 dB at Nyquist, a high shelf the mirror, and both half the gain at
    // the corner; high and low pass have gain Q' (= 0.7071 q) at the corner.
    for (float g : { -18.0f, -6.0f, 3.0f, 12.0f, 24.0f })
        for (float q : { 0.3f, 1.0f, 4.0f, 40.0f })
            for (float f : { 40.0f, 1000.0f, 15000.0f })
            {
                // Kept in double: w() rounds to float, and the checks through exactDb allow just
                // 1e-6 dB.
                const double wf = 2.0 * M_PI * f / fs;
                auto peak = designed (RBJFilterType::peak, f, q, g);
                EXPECT_NEAR (exactDb (*peak, wf), g, 1e-6) << f << " q " << q;

                auto low = designed (RBJFilterType::lowShelf, f, q, g);
                EXPECT_NEAR (exactDb (*low, 0.0), g, 1e-6);
                EXPECT_NEAR (exactDb (*low, M_PI), 0.0, 1e-6);
                EXPECT_NEAR (exactDb (*low, wf), g / 2, 1e-6);

                auto high = designed (RBJFilterType::highShelf, f, q, g);
                EXPECT_NEAR (exactDb (*high, 0.0), 0.0, 1e-6);
                EXPECT_NEAR (exactDb (*high, M_PI), g, 1e-6);
                EXPECT_NEAR (exactDb (*high, wf), g / 2, 1e-6);

                // The drawn curve is evaluated in single precision: close, not exact, at low
                // frequencies where the coefficients crowd around the unit circle.
                const float tolerance = f < 100.0f ? 0.5f : 0.01f;
                EXPECT_NEAR (peak->magnitudeResponse ((float) wf), g, tolerance);
                EXPECT_NEAR (low->magnitudeResponse ((float) M_PI), 0.0f, tolerance);
                EXPECT_NEAR (high->magnitudeResponse ((float) M_PI), g, tolerance);
            }

    for (float q : { 0.5f, 1.0f, 2.0f })
    {
        // The factor is the rounded 0.7071 rather than 1/sqrt(2), as the convertQ check further
        // down pins. A q of 1 gives about -3.01 dB at the corner, and a q of 2 about +3.01 dB.
        const float expected = 20.0f * std::log10 (0.7071f * q);
        EXPECT_NEAR (exactDb (*designed (RBJFilterType::lowPass, 1000, q, 0), w (1000)), expected, 1e-4);
        EXPECT_NEAR (exactDb (*designed (RBJFilterType::highPass, 1000, q, 0), w (1000)), expected, 1e-4);
        EXPECT_NEAR (designed (RBJFilterType::lowPass, 1000, q, 0)->magnitudeResponse (w (1000)), expected, 0.01f);
    }
    EXPECT_NEAR (designed (RBJFilterType::lowPass, 1000, 1, 0)->magnitudeResponse (1e-5f), 0.0f, 1e-3f);
    // A high pass has no gain at all at DC, where the logarithm would run to minus infinity; the
    // response reads exactly -100 dB there.
    EXPECT_EQ (designed (RBJFilterType::highPass, 1000, 1, 0)->magnitudeResponse (0.0f), -100.0f);
}

TEST (BiquadFilter, ZeroGainShelvesAndPeakAreFlat)
{
    for (auto type : { RBJFilterType::lowShelf, RBJFilterType::peak, RBJFilterType::highShelf })
    {
        const auto filter = designed (type, 800, 2, 0);
        std::vector<float> grid, db;
        for (int i = 1; i < 200; ++i)
            grid.push_back ((float) M_PI * i / 200.0f);
        filter->calculateMagnitudeResponse (grid, db);
        ASSERT_EQ (db.size(), grid.size());
        for (float v : db)
            EXPECT_NEAR (v, 0.0f, 1e-4f);
    }
}

TEST (BiquadFilter, InvalidDesignsKeepThePreviousCoefficients)
{
    // type is an int so that the rows can also hold values outside the enumeration, such as 5 and
    // -1.
    struct Case { int type; float rate; float f; float q; float g; };
    const Case cases[] = {
        { 2, 0, 1000, 1, 6 }, { 2, -44100, 1000, 1, 6 }, { 2, fs, -1, 1, 6 }, { 2, fs, 0, 1, 6 },
        { 1, fs, 0, 1, 6 }, { 2, fs, fs / 2, 1, 6 }, { 2, fs, 30000, 1, 6 }, { 2, fs, 1000, 0, 6 },
        { 2, fs, 1000, 1e-7f, 6 }, { 5, fs, 1000, 1, 6 }, { -1, fs, 1000, 1, 6 }, { 2, fs, NAN, 1, 6 },
        { 2, fs, 1000, 1, INFINITY },
    };
    for (const auto& c : cases)
    {
        // A valid 6 dB peak at 500 Hz goes in first, so a refused design shows as that peak still
        // standing.
        auto filter = designed (RBJFilterType::peak, 500, 1, 6);
        filter->prepare ((RBJFilterType) c.type, c.rate, c.f, c.q, c.g);
        EXPECT_NEAR (filter->magnitudeResponse (w (500)), 6.0f, 0.01f) << c.type << " " << c.rate << " " << c.f << " " << c.q;
        std::vector<float> x = sine (500, 4096);
        filter->processMono ((int) x.size(), x.data());
        for (float v : x)
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST (BiquadFilter, SilentBeforeTheFirstDesignThenSameCoefficientsOnEveryChannel)
{
    BiquadFilter filter (2);
    std::vector<float> l (16, 1.0f), r (16, 1.0f);
    float* ch[2] = { l.data(), r.data() };
    filter.process (16, ch);
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_EQ (l[i] + r[i], 0.0f);
    EXPECT_EQ (filter.magnitudeResponse (1.0f), -100.0f);

    filter.prepare (RBJFilterType::highShelf, 48000, 2000, 1, 6);
    filter.process (0, ch); // the audio side takes the new design
    const auto& a = filter.getSection (0);
    const auto& b = filter.getSection (1);
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.b1, b.b1);
    EXPECT_EQ (a.b2, b.b2);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
    EXPECT_EQ (a.sampleRate, 48000.0f);
    // Both sections share coefficients designed at 48000, yet the second one's sampleRate still
    // reads 44100: that field does not tell which rate a section's coefficients belong to.
    EXPECT_EQ (b.sampleRate, 44100.0f);
    EXPECT_NEAR (filter.convertQ (1.0f), 0.7071f, 1e-7f);
}

TEST (BiquadFilter, SineAmplitudeMatchesTheMagnitudeAtEveryBlockSize)
{
    const int n = 8192;
    for (double f : { 100.0, 1200.0, 9000.0 })
    {
        std::vector<float> reference;
        for (int block : { 1, 3, 511, 4096 })
        {
            auto filter = designed (RBJFilterType::peak, 1200, 2, 9);
            auto l = sine (f, n), r = sine (f, n);
            // Filter state must carry over from block to block. Sizes 3 and 511 do not divide
            // 8192, so their last blocks are short (2 and 16 samples).
            for (int start = 0; start < n; start += block)
            {
                float* ch[2] = { l.data() + start, r.data() + start };
                filter->process (std::min (block, n - start), ch);
            }
            // The run with blocks of one sample becomes the reference; the later sizes must match
            // it bit for bit.
            if (reference.empty())
                reference = l;
            EXPECT_EQ (l, reference);
            EXPECT_EQ (r, l);
            float peak = 0;
            // The first half is left out so that the start-up transient has died away. Sampling
            // can miss the crest slightly: 9000 Hz falls on 49 distinct phases, which costs less
            // than 0.005 dB of the 0.02 allowed.
            for (int i = n / 2; i < n; ++i)
                peak = std::max (peak, std::abs (l[(size_t) i]));
            EXPECT_NEAR (20.0f * std::log10 (peak), filter->magnitudeResponse (w (f)), 0.02f) << f;
        }
    }
}

TEST (BiquadFilter, CopyThroughFormMatchesInPlaceAndEmptyGridEmptiesOutput)
{
    auto a = designed (RBJFilterType::lowShelf, 300, 1, -9, 1);
    auto b = designed (RBJFilterType::lowShelf, 300, 1, -9, 1);
    const auto x = sine (150, 300);
    // The 7.0 fill makes a sample that was never written stand out.
    std::vector<float> inPlace = x, out (x.size(), 7.0f);
    a->processMono ((int) x.size(), inPlace.data());
    b->process (0, x.data(), out.data(), (int) x.size());
    EXPECT_EQ (out, inPlace);
    b->process (3, x.data(), out.data(), (int) x.size()); // no such channel: nothing happens

    std::vector<float> grid, db (5, 1.0f);
    a->calculateMagnitudeResponse (grid, db);
    EXPECT_TRUE (db.empty());
}

TEST (RBJBiquad, ImpulseGivesTheDifferenceEquation)
{
    // b = {1, 0, 0}, a1 = -0.5: the impulse response is 0.5^n.
    RBJBiquad s;
    s.setCoefficients (1, 0, 0, -0.5, 0);
    for (int n = 0; n < 10; ++n)
        EXPECT_DOUBLE_EQ (s.filter (n == 0 ? 1.0 : 0.0), std::pow (0.5, n));
    // Clears the history but keeps the coefficients; with the history left in place the next
    // output would be 0.5^10.
    s.reset();
    EXPECT_EQ (s.filter (0.0), 0.0);
    EXPECT_EQ (s.a1, -0.5);
}

TEST (SmoothedRBJBiquad, MixZeroIsIdentityAndGlidesAreLinearRamps)
{
    SmoothedRBJBiquad s;
    // Setting coefficients leaves the mix at 0, so the input passes unchanged despite b0 = 3.
    s.setCoefficients (3, 2, 1, 0.1, 0.1);
    for (double x : { 1.0, -0.5, 0.25, 0.0 })
        EXPECT_EQ (s.filter (x), x);

    // A pure gain of 0.5 faded in with the mix: with constant input 1 the output at step k is
    // (1 - m) + m b0, m = b0 / 0.5 = k / 4410.
    SmoothedRBJBiquad g;
    // The last argument is the mix target. b0 and the mix both climb from 0 over 4410 steps, so at
    // step 2205 the output is 0.5 + 0.5 * 0.25 = 0.625.
    g.setTargets (0.5, 0, 0, 0, 0, 1.0f);
    for (int k = 1; k <= 4410; ++k)
    {
        const double m = k / 4410.0;
        ASSERT_NEAR (g.filter (1.0), (1.0 - m) + m * 0.5 * m, 1e-4) << k; // the mix ramp accumulates in float
    }
    // After the ramp the values sit on their targets, without the rounding gathered on the way,
    // hence the far tighter tolerance.
    EXPECT_NEAR (g.filter (1.0), 0.5, 1e-12);
    EXPECT_EQ (g.getCurrentMix(), 1.0f);
}

TEST (SmoothedRBJBiquad, StereoStepSharesTheRampAndResetDriesOut)
{
    SmoothedRBJBiquadStereo s;
    s.setTargets (0.5, 0, 0, 0, 0, 1.0f);
    for (int k = 1; k <= 4410; ++k)
    {
        float l = 1.0f, r = -1.0f;
        s.filter (l, r);
        const double m = k / 4410.0;
        ASSERT_NEAR (l, (1.0 - m) + m * 0.5 * m, 1e-4) << k; // the mix ramp accumulates in float
        // Opposite inputs must give exactly opposite outputs. A ramp advanced once per channel
        // would put the right side a step ahead and break this.
        ASSERT_EQ (r, -l);
    }
    // Takes the mix back to 0 and drops the glide as well: one step towards the old target would
    // already change the next sample.
    s.reset();
    float l = 0.3f, r = 0.7f;
    s.filter (l, r);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, 0.7f);
}
