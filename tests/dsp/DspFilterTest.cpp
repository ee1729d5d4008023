/*
 * Checks the Butterworth filter designs, first with parameters that take effect at once and then
 * with parameters that glide. A test fills a Params array, hands it to assignParams, and runs
 * signals through the block, mono or single-sample forms of process. The results are held against
 * the design's own frequency response, against other block sizes and sample types, or against the
 * glide's remaining sample count and current parameters. Filters keep memories between calls, so
 * comparisons use a fresh filter for each run.
 */
#include "dsp/Butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace Dsp;

namespace
{
using LowPass6 = Butterworth::Design::LowPass<6>;
using LowPass2 = Butterworth::Design::LowPass<2>;
using HighPass6 = Butterworth::Design::HighPass<6>;
using BandPass6 = Butterworth::Design::BandPass<6>;
using SmoothedLowPass = SmoothedFilterDesign<LowPass6, 2, DirectFormII>;

// The positions match the ones DescriptionsAndParameterLookup pins down: sample rate, order,
// frequency, Q. Value initialisation leaves the remaining entries at zero.
Params lowPassParams (double fs, int order, double fc, double q)
{
    Params p {};
    p[0] = fs;
    p[1] = order;
    p[2] = fc;
    p[3] = q;
    return p;
}

// Runs a signal through a filter in blocks of the given size (one call per block).
template <class F>
std::vector<float> runInBlocks (F& filter, std::vector<float> left, std::vector<float> right, int blockSize, std::vector<float>* rightOut = nullptr)
{
    // The left channel alone sets the length, so the right one must be at least as long. Both were
    // passed by value and are filtered in place, which leaves the caller's signals unchanged.
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        filter.process (n, channels);
    }
    if (rightOut != nullptr)
        *rightOut = right;
    return left;
}

std::vector<float> sine (double f, double fs, int n)
{
    // The phase is computed afresh from i in double, so no rounding error builds up along the
    // signal and only the final sample is rounded to float.
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) std::sin (2.0 * M_PI * f * i / fs);
    return x;
}
} // namespace

TEST (DspFilter, DescriptionsAndParameterLookup)
{
    FilterDesign<LowPass6, 2> lp;
    FilterDesign<HighPass6, 2> hp;
    FilterDesign<BandPass6, 2> bp;
    EXPECT_EQ (lp.getName(), "Butterworth Low Pass");
    EXPECT_EQ (hp.getName(), "Butterworth High Pass");
    EXPECT_EQ (bp.getName(), "Butterworth Band Pass");
    EXPECT_EQ (lp.getKind(), 0);
    EXPECT_EQ (hp.getKind(), 1);
    EXPECT_EQ (lp.getNumParams(), 4);
    EXPECT_EQ (lp.getNumChannels(), 2);

    // An identifier maps to a position that depends on the design: index 3 is Q for the low pass
    // but the bandwidth for the band pass. A parameter the design lacks gives -1.
    EXPECT_EQ (lp.findParamIndex (idSampleRate), 0);
    EXPECT_EQ (lp.findParamIndex (idOrder), 1);
    EXPECT_EQ (lp.findParamIndex (idFrequency), 2);
    EXPECT_EQ (lp.findParamIndex (idQ), 3);
    EXPECT_EQ (lp.findParamIndex (idBandwidthHz), -1);
    EXPECT_EQ (bp.findParamIndex (idBandwidthHz), 3);
    EXPECT_EQ (bp.getParamInfo (2).getName(), "Center Frequency");
    EXPECT_EQ (lp.getParamInfo (2).getName(), "Cutoff Frequency");
    EXPECT_EQ (lp.getParamInfo (3).getName(), "Resonance");

    const Params d = lp.defaultParams();
    EXPECT_EQ (d[0], 44100.0);
    EXPECT_EQ (d[1], 2.0);
    EXPECT_EQ (d[2], 2000.0);
    EXPECT_EQ (d[3], 1.0);
    EXPECT_EQ (bp.defaultParams()[3], 1720.0);

    // Valid indices are 0 to 3 here, and one step outside on either side throws. A
    // default-constructed ParamInfo throws as well, and FAIL is reached only if it does not.
    EXPECT_THROW (lp.getParamInfo (4), std::logic_error);
    EXPECT_THROW (lp.getParamInfo (-1), std::logic_error);
    try { ParamInfo invalid; FAIL(); }
    catch (const std::logic_error& e) { EXPECT_STREQ (e.what(), "invalid usage of ParamInfo"); }
}

TEST (DspFilter, ParamInfoMappingsRoundTrip)
{
    struct Case { int index; double native; double control; const char* text; };
    // Control values run from 0 to 1. Order maps linearly over 1 to 6, so 4 gives 3 / 5 = 0.6. Q
    // maps as 2 to the power of 8c - 4, so the middle of the control is Q 1. At three decimals
    // 0.0625 is an exact tie and prints as 0.062.
    const Case cases[] = {
        { 0, 44100.0, (44100.0 - 11025.0) / (192000.0 - 11025.0), "44100 Hz" },
        { 1, 4.0, 0.6, "4" },
        { 2, 10.0, 0.0, "10 Hz" },
        { 2, 22040.0, 1.0, "22040 Hz" },
        { 3, 1.0, 0.5, "1.000" },   // Pow2: -4..4 is Q 1/16..16
        { 3, 16.0, 1.0, "16.000" },
        { 3, 0.0625, 0.0, "0.062" },
    };
    FilterDesign<LowPass6, 2> lp;
    for (const auto& c : cases)
    {
        const ParamInfo info = lp.getParamInfo (c.index);
        EXPECT_NEAR (info.toControlValue (c.native), c.control, 1e-12) << c.index;
        // The tolerance scales with the native value, because the parameters range from 0.0625 to
        // 44100 and one fixed bound would not suit both ends.
        EXPECT_NEAR (info.toNativeValue (c.control), c.native, 1e-9 * c.native) << c.index;
        EXPECT_EQ (info.toString (c.native), c.text);
    }
    // Log base 1.5 maps the geometric midpoint to one half.
    EXPECT_NEAR (lp.getParamInfo (2).toControlValue (std::sqrt (10.0 * 22040.0)), 0.5, 1e-12);
    // Int rounds to the nearest order.
    EXPECT_EQ (lp.getParamInfo (1).toNativeValue (0.55), 4.0);
}

TEST (DspFilter, UnsetDesignPassesAudioAndFreshStateAddsTheGuard)
{
    FilterDesign<LowPass6, 2> unset;
    std::vector<float> x = { 0.5f, -0.25f, 1.0f };
    const auto y = runInBlocks (unset, x, x, 3);
    EXPECT_EQ (y, x);

    // Zero input through a designed order 1 filter: the first sample carries -1e-8 into stage 0.
    FilterDesign<LowPass6, 2> lp;
    // With order 1 and empty memories, the first output is simply b0 times what enters the stage,
    // so the added guard can be read off the output directly.
    lp.assignParams (lowPassParams (44100, 1, 1000, 1));
    double left = 0.0, right = 0.0;
    double* channels[2] = { &left, &right };
    lp.process (1, channels);
    const double b0 = lp.getDesign()[0].b0;
    EXPECT_NEAR (left, b0 * -1e-8, 1e-22);
    EXPECT_NEAR (lp.getState (0).getGuard(), -1e-8, 0);
    // Reset clears memories but keeps the guard's phase.
    lp.reset();
    // A reset must not restart the guard, so it still holds the value left by the one sample
    // processed above.
    EXPECT_EQ (lp.getState (0).getGuard(), -1e-8);
}

TEST (DspFilter, SineSteadyStateMatchesTheResponseAtEveryBlockSize)
{
    const double fs = 44100.0;
    const int n = 8192;
    for (double f : { 200.0, 1000.0, 1411.8, 4000.0 })
    {
        // The first block size (1) supplies the reference, and the larger ones must equal it
        // exactly. 333 does not divide 8192, so that run also ends on a short block of 200
        // samples.
        std::vector<float> reference;
        for (int blockSize : { 1, 7, 333, 512, 4096 })
        {
            FilterDesign<LowPass6, 2> lp;
            lp.assignParams (lowPassParams (fs, 4, 1000, 2.0));
            std::vector<float> right;
            const auto y = runInBlocks (lp, sine (f, fs, n), sine (f, fs, n), blockSize, &right);
            if (reference.empty())
                reference = y;
            EXPECT_EQ (y, reference) << "block " << blockSize;
            // Both channels get the same sine, so any difference would mean that they share or mix
            // state.
            EXPECT_EQ (right, y);

            // The peak is taken over the second half only, after 4096 samples (about 93 ms) in
            // which the start-up transient dies away. The loose tolerance allows for samples that
            // miss the crest of the sine.
            float peak = 0.0f;
            for (int i = n / 2; i < n; ++i)
                peak = std::max (peak, std::abs (y[(size_t) i]));
            const double expected = std::abs (lp.response (f / fs));
            EXPECT_NEAR (peak, expected, 2e-3) << f;
        }
    }
}

TEST (DspFilter, DoubleFloatAndStereoSampleFormsAgree)
{
    FilterDesign<LowPass2, 2> a, b, c;
    // Three filters with equal parameters each run one form, so that no form inherits the memories
    // of another. The two float forms must agree exactly, while the double output keeps digits
    // that float drops and is only compared closely.
    for (auto* f : { &a, &b, &c })
        f->assignParams (lowPassParams (48000, 2, 18000, 1));
    const auto x = sine (5000.0, 48000.0, 64);
    std::vector<double> dl (x.begin(), x.end()), dr = dl;
    double* dch[2] = { dl.data(), dr.data() };
    a.process (64, dch);
    std::vector<float> fl = x, fr = x;
    float* fch[2] = { fl.data(), fr.data() };
    b.process (64, fch);
    for (size_t i = 0; i < x.size(); ++i)
    {
        float l = x[i], r = x[i];
        c.process (l, r);
        EXPECT_EQ (l, fl[i]);
        EXPECT_EQ (r, fr[i]);
        EXPECT_NEAR (dl[i], fl[i], 1e-6);
    }
}

TEST (DspSmoothedFilter, FirstSetIsImmediateLaterSetsGlide)
{
    SmoothedLowPass f (2048);
    // The remaining count also tells the state: -1 before any parameters, 0 when settled, and the
    // samples still to glide otherwise.
    EXPECT_EQ (f.getRemainingSamples(), -1);
    f.assignParams (lowPassParams (44100, 2, 1000, 1));
    EXPECT_EQ (f.getRemainingSamples(), 0);
    EXPECT_EQ (f.getTransitionParams()[2], 1000.0);

    f.assignParams (lowPassParams (44100, 2, 3000, 1));
    EXPECT_EQ (f.getRemainingSamples(), 2048);
    // The main design changes at once; the output glides.
    EXPECT_NEAR (std::abs (f.response (3000.0 / 44100.0)), std::sqrt (0.8), 1e-9);

    std::vector<float> l (1000, 0.0f), r (1000, 0.0f);
    float* ch[2] = { l.data(), r.data() };
    f.process (1000, ch);
    // The glide is linear and counted in samples: after 1000 of 2048 the cut-off stands at 1000 +
    // 2000 x 1000 / 2048 = 1976.5625 Hz.
    EXPECT_EQ (f.getRemainingSamples(), 1048);
    EXPECT_NEAR (f.getTransitionParams()[2], 1000.0 + 2000.0 * 1000.0 / 2048.0, 1e-6);

    // A new set during a glide restarts from the current transition point.
    f.assignParams (lowPassParams (44100, 2, 500, 1));
    EXPECT_EQ (f.getRemainingSamples(), 2048);
    // The new glide starts from 1976.5625 Hz, not from the 3000 Hz it never reached. The mono form
    // advances it too: one sample moves it by (500 - 1976.5625) / 2048, about -0.72 Hz.
    const double from = f.getTransitionParams()[2];
    f.processMono (1, l.data());
    EXPECT_NEAR (f.getTransitionParams()[2], from + (500.0 - from) / 2048.0, 1e-9);

    // 2047 samples remain, so the glide ends 47 samples into the third block. It must then sit on
    // exactly 500, with no residue from the added steps.
    for (int i = 0; i < 3; ++i)
        f.process (1000, ch);
    EXPECT_EQ (f.getRemainingSamples(), 0);
    EXPECT_EQ (f.getTransitionParams()[2], 500.0);
}

TEST (DspSmoothedFilter, OrderChangeStepsThroughTheOrdersBetween)
{
    SmoothedLowPass f (2048);
    f.assignParams (lowPassParams (44100, 2, 1000, 1));
    f.assignParams (lowPassParams (44100, 6, 1000, 1));
    std::vector<int> seen;
    float l = 0.0f, r = 0.0f;
    // One-sample blocks expose the order after every sample, and only changes are recorded. The
    // loop is exactly as long as the glide, so order 6 has to be reached by its last sample.
    for (int i = 0; i < 2048; ++i)
    {
        float* ch[2] = { &l, &r };
        f.process (1, ch);
        const int order = (int) f.getTransitionParams()[1];
        if (seen.empty() || seen.back() != order)
            seen.push_back (order);
    }
    EXPECT_EQ (seen, (std::vector<int> { 2, 3, 4, 5, 6 }));
}

TEST (DspSmoothedFilter, DoubleAndStereoSampleFormsNeverGlide)
{
    SmoothedLowPass f (2048);
    f.assignParams (lowPassParams (44100, 2, 1000, 1));
    f.assignParams (lowPassParams (44100, 2, 2000, 1));
    std::vector<double> l (100, 0.1), r (100, 0.1);
    double* ch[2] = { l.data(), r.data() };
    f.process (100, ch);
    float a = 0.5f, b = 0.5f;
    f.process (a, b);
    // After 100 double frames and one stereo sample the full 2048 are still to go: these two forms
    // do not advance the glide, unlike the float block and mono forms.
    EXPECT_EQ (f.getRemainingSamples(), 2048);
}

TEST (DspSmoothedFilter, GlideAvoidsTheStepOfAnAbruptRedesign)
{
    // DC through a low pass whose cut-off jumps from 500 Hz to 8 kHz. Redesigning at once jumps
    // the Direct Form II memories' gain; the glide spreads it over 2048 samples.
    const auto largestStep = [] (auto& filter)
    {
        // A constant input makes every change between neighbouring outputs the filter's own doing.
        // The first half settles at 500 Hz; the first assignParams is immediate for both filter
        // types, so both start the second half alike.
        std::vector<float> l (20000, 1.0f), r (20000, 1.0f);
        float* first[2] = { l.data(), r.data() };
        filter.assignParams (lowPassParams (44100, 4, 500, 1));
        filter.process (10000, first);
        filter.assignParams (lowPassParams (44100, 4, 8000, 1));
        float* second[2] = { l.data() + 10000, r.data() + 10000 };
        filter.process (10000, second);
        float step = 0.0f;
        // Starting at 10000 compares with sample 9999, the last output before the change, so a
        // jump right at the switch is counted.
        for (size_t i = 10000; i < l.size(); ++i)
            step = std::max (step, std::abs (l[i] - l[i - 1]));
        EXPECT_NEAR (l.back(), 1.0f, 1e-5f);
        return step;
    };
    SmoothedLowPass smoothed (2048);
    FilterDesign<LowPass6, 2> plain;
    const float glided = largestStep (smoothed);
    const float abrupt = largestStep (plain);
    // The abrupt change must step by more than the whole signal level of 1, which shows that the
    // input provokes the jump; only then does the small bound on the glide mean anything.
    EXPECT_GT (abrupt, 1.0f) << "abrupt " << abrupt << " glided " << glided;
    EXPECT_LT (glided, 0.05f);
}
