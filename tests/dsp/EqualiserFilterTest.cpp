/*
 * Exercises the equaliser filters from both sides of their hand-over: prepare and setParameter
 * write parameters, which can be read back at once, while a running design changes only when
 * process next picks the new values up. Expected values come from closed formulas, from a second
 * identical chain, or from the filter's own computed response compared with processed audio. The
 * last tests run a writer thread against a reader, first on the bare triple buffer and then on
 * whole filters. Each test builds its own filters, because they carry state between blocks.
 */
#include "dsp/Butterworth.h"
#include "dsp/ZnEQV1Filters.h"
#include "dsp/ZnTripleBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using Smoothed = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII>;
using SmoothedHigh = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::HighPass<6>, 2, Dsp::DirectFormII>;

double frequencyOf (const MITFilter& f) { return f.currentParams()[f.findParamIndex (Dsp::idFrequency)]; }

// Runs n zero samples through two channels. The point is the call to process, which makes the
// filter take pending parameters and advances a running glide by n samples.
void processSilence (SwitchableFilter& f, int n)
{
    std::vector<float> l ((size_t) n), r ((size_t) n);
    float* ch[2] = { l.data(), r.data() };
    f.process (n, ch);
}

// |H| of the order-2 prototype with q = 1 through the bilinear transform (low pass).
double orderTwoLowPassDb (double f, double fc, double fs)
{
    // Both frequencies are prewarped by the bilinear transform's tangent, so omega is 1 at the
    // cutoff. There the result is 10 log10 (4 / 5) = -0.969 dB, not -3 dB; -3.01 dB is reached at
    // omega = sqrt 2, about 1411.8 Hz for a 1000 Hz cutoff at 44100 Hz.
    const double omega = std::tan (M_PI * f / fs) / std::tan (M_PI * fc / fs);
    return 10.0 * std::log10 (4.0 / (omega * omega * omega * omega + 4.0));
}
} // namespace

// At 44100 Hz, prepare raises 20 Hz to 50 and lowers 23000 Hz to 21950, which is 100 below half
// the rate. setParameter stores 20 as given, so a caller using it has to do its own limiting.
TEST (EqualiserFilters, PrepareLimitsTheFrequencyButLaterWritesDoNot)
{
    LowPassFilter lp;
    lp.prepare (44100, 20, 2, 1);
    EXPECT_EQ (frequencyOf (lp), 50.0);
    lp.setParameter (Dsp::idFrequency, 20.0);
    EXPECT_EQ (frequencyOf (lp), 20.0);

    HighPassFilter hp;
    hp.prepare (44100, 23000, 2, 1);
    EXPECT_EQ (frequencyOf (hp), 21950.0);
    hp.prepare (48000, 500, 4, 2);
    EXPECT_EQ (frequencyOf (hp), 500.0);
    EXPECT_EQ (hp.currentParams()[hp.findParamIndex (Dsp::idOrder)], 4.0);
    EXPECT_EQ (hp.currentParams()[hp.findParamIndex (Dsp::idQ)], 2.0); // convertQ leaves Q as it is
    EXPECT_EQ (hp.currentParams()[hp.findParamIndex (Dsp::idSampleRate)], 48000.0);
    EXPECT_EQ (hp.getNumChannels(), 2);

    // Unknown ids are ignored.
    const auto before = lp.currentParams();
    lp.setParameter (Dsp::idBandwidthHz, 5.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (lp.currentParams()[i], before[i]);
}

TEST (EqualiserFilters, FirstPrepareIsImmediateSecondGlides)
{
    // The single sample makes the audio side take the first design; zero remaining samples show
    // that it was set without a glide.
    HighPassFilter hp;
    hp.prepare (44100, 100, 2, 1);
    processSilence (hp, 1);
    const auto* design = dynamic_cast<const SmoothedHigh*> (hp.getDesign());
    ASSERT_NE (design, nullptr);
    EXPECT_EQ (design->getRemainingSamples(), 0);

    // The same design pointer is read again after this call, so prepare has to change the
    // parameters without replacing the design object. The glide lasts 2048 samples and starts
    // inside process: the block of 48 leaves 2000, and a block longer than the rest ends it at 400
    // Hz.
    hp.prepare (44100, 400, 2, 1);
    EXPECT_EQ (design->getRemainingSamples(), 0); // not yet taken by the audio side
    processSilence (hp, 48);
    EXPECT_EQ (design->getRemainingSamples(), 2048 - 48);
    processSilence (hp, 4096);
    EXPECT_EQ (design->getRemainingSamples(), 0);
    EXPECT_EQ (design->getTransitionParams()[2], 400.0);
}

TEST (EqualiserFilters, MagnitudeFollowsTheClosedFormAndFloorsAtMinus100)
{
    const double fs = 44100.0;
    LowPassFilter lp;
    lp.prepare ((float) fs, 1000, 2, 1);
    std::vector<float> grid, db;
    for (double f : { 50.0, 707.7, 1000.0, 1411.8, 5000.0 })
        grid.push_back ((float) (2.0 * M_PI * f / fs));
    lp.calculateMagnitudeResponse (grid, db);
    ASSERT_EQ (db.size(), grid.size());
    // The grid value is turned back into hertz so that the formula sees the frequency after its
    // rounding to float, not the one in the list above.
    for (size_t i = 0; i < grid.size(); ++i)
        EXPECT_NEAR (db[i], orderTwoLowPassDb (grid[i] * fs / (2.0 * M_PI), 1000.0, fs), 1e-3) << grid[i];
    EXPECT_NEAR (lp.magnitudeResponse (grid[2]), -0.9691f, 1e-3f);
    // A zero on the unit circle would give minus infinity in decibels, so the response is held at
    // -100.
    EXPECT_EQ (lp.magnitudeResponse ((float) M_PI), -100.0f); // the zeros sit at Nyquist

    // db still holds five values from the call above, so an empty grid has to clear the result as
    // well.
    grid.clear();
    lp.calculateMagnitudeResponse (grid, db);
    EXPECT_TRUE (db.empty());

    BandPassFilter bp;
    auto p = bp.defaultParams();
    p[bp.findParamIndex (Dsp::idFrequency)] = 1000.0;
    p[bp.findParamIndex (Dsp::idBandwidthHz)] = 400.0;
    bp.assignParams (p);
    // The band runs from 800 to 1200 Hz. Its centre is the geometric mean of the prewarped edges,
    // turned back into an angle: about 980 Hz, not 1000. Only there is the gain exactly 0 dB.
    const double centre = 2.0 * std::atan (std::sqrt (std::tan (M_PI * 800.0 / fs) * std::tan (M_PI * 1200.0 / fs)));
    EXPECT_NEAR (bp.magnitudeResponse ((float) centre), 0.0f, 1e-3f);
    EXPECT_EQ (bp.magnitudeResponse (0.0f), -100.0f);
}

TEST (EqualiserFilters, ProcessingMatchesTheDrawnCurve)
{
    const double fs = 48000.0;
    // The result must not depend on how the signal is cut up. 16384 is no multiple of 5 or 1023,
    // so those runs also end in a short block of 4 or 16 samples.
    for (int block : { 1, 5, 1023, 4096 })
    {
        HighPassFilter hp;
        hp.prepare ((float) fs, 300, 4, 1.5f);
        const int n = 16384;
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int i = 0; i < n; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) std::sin (2.0 * M_PI * 250.0 * i / fs);
        for (int start = 0; start < n; start += block)
        {
            float* ch[2] = { l.data() + start, r.data() + start };
            hp.process (std::min (block, n - start), ch);
        }
        float peak = 0;
        // The first half is skipped so that the filter's start-up transient has died away. At 192
        // samples per cycle, the highest sample lies within about 0.001 dB of the true peak, well
        // inside the tolerance.
        for (int i = n / 2; i < n; ++i)
            peak = std::max (peak, std::abs (r[(size_t) i]));
        EXPECT_NEAR (20.0f * std::log10 (peak), hp.magnitudeResponse ((float) (2.0 * M_PI * 250.0 / fs)), 0.02f) << block;
    }
}

TEST (EqualiserFilters, UnsetFilterAndCopyThroughLeaveAudioAlone)
{
    // No prepare has been called yet, so the filter has no parameters to work from and must pass
    // the samples through bit for bit.
    LowPassFilter lp;
    std::vector<float> x = { 0.5f, -1.0f, 0.25f };
    auto y = x;
    lp.processMono (3, y.data());
    EXPECT_EQ (y, x);

    lp.prepare (44100, 1000, 2, 1);
    // Nine does not occur in x, so any sample written to the output would show.
    std::vector<float> out = { 9.0f, 9.0f, 9.0f };
    lp.process (0, x.data(), out.data(), 3);
    EXPECT_EQ (out, (std::vector<float> { 9.0f, 9.0f, 9.0f }));
}

TEST (EqualiserFilters, ListAdapterRunsFiltersInOrderAndOwnsNothing)
{
    {
        // Two separate empty cases: an adapter that was given no list, and one whose list has no
        // entries.
        SwitchableFilters none;
        std::vector<SwitchableFilter*> empty;
        SwitchableFilters adapter (&empty);
        std::vector<float> l = { 1, 2, 3 }, r = { 4, 5, 6 };
        float* ch[2] = { l.data(), r.data() };
        adapter.process (3, ch);
        none.process (3, ch);
        adapter.processMono (3, l.data());
        EXPECT_EQ (l, (std::vector<float> { 1, 2, 3 }));
        EXPECT_EQ (r, (std::vector<float> { 4, 5, 6 }));
    }

    // Builds two equal chains, because a filter remembers past samples: running the reference
    // through the chain the adapter has used would start from a different state.
    auto makeChain = [] (std::unique_ptr<HighPassFilter>& hp, std::unique_ptr<BiquadFilter>& peak)
    {
        hp = std::make_unique<HighPassFilter>();
        peak = std::make_unique<BiquadFilter> (2);
        hp->prepare (44100, 80, 2, 1);
        peak->prepare (RBJFilterType::peak, 44100, 800, 2, 6);
    };
    std::unique_ptr<HighPassFilter> hpA, hpB;
    std::unique_ptr<BiquadFilter> peakA, peakB;
    makeChain (hpA, peakA);
    makeChain (hpB, peakB);
    std::vector<SwitchableFilter*> list = { hpA.get(), peakA.get() };
    // The adapter receives the list's address, so the vector is declared first and outlives it.
    auto adapter = std::make_unique<SwitchableFilters> (&list);

    std::vector<float> viaList (512), direct (512);
    for (size_t i = 0; i < 512; ++i)
        viaList[i] = direct[i] = (float) std::sin (0.05 * (double) i);
    adapter->processMono (512, viaList.data());
    hpB->processMono (512, direct.data());
    peakB->processMono (512, direct.data());
    // Exact equality is possible because both paths do the same float operations in the same
    // order, high pass before peak.
    EXPECT_EQ (viaList, direct);

    adapter.reset(); // deleting the adapter leaves the filters alive
    // Had the adapter deleted its filters, these calls would touch freed memory and the
    // unique_ptrs would free them a second time.
    processSilence (*hpA, 8);
    processSilence (*peakA, 8);
}

TEST (ZnTripleBuffer, ReaderSeesWholeValuesInOrder)
{
    struct Value { long a, b, c; };
    ZnTripleBuffer<Value> buffer;
    Value v { -1, -1, -1 };
    EXPECT_FALSE (buffer.fetch (v));
    EXPECT_EQ (v.a, -1);
    buffer.publish ({ 1, 2, 3 });
    // Published before the first was read, this value replaces it: the reader gets 4 and never
    // sees 1. A fetch with nothing new returns false and leaves v as it was.
    buffer.publish ({ 4, 8, 12 });
    ASSERT_TRUE (buffer.fetch (v));
    EXPECT_EQ (v.a, 4);
    EXPECT_FALSE (buffer.fetch (v));

    constexpr long last = 200000;
    std::atomic<bool> torn { false }, backwards { false };
    std::thread writer ([&]
    {
        // The fixed ratios 1 : 2 : 3 expose a value mixed from two writes, and the rising i
        // exposes an old value delivered late.
        for (long i = 1; i <= last; ++i)
            buffer.publish ({ i, 2 * i, 3 * i });
    });
    long seen = 0;
    // Values may be skipped, but the loop ends only once the last one arrives, so a lost final
    // publish would keep it spinning.
    while (seen < last)
    {
        Value got {};
        if (buffer.fetch (got))
        {
            if (got.b != 2 * got.a || got.c != 3 * got.a)
                torn = true;
            if (got.a <= seen)
                backwards = true;
            seen = got.a;
        }
    }
    writer.join();
    EXPECT_FALSE (torn.load());
    EXPECT_FALSE (backwards.load());
}

TEST (EqualiserFilters, RedesignWhileTheAudioThreadRunsStaysFinite)
{
    LowPassFilter lp;
    BiquadFilter peak (2);
    lp.prepare (44100, 1000, 4, 1);
    peak.prepare (RBJFilterType::peak, 44100, 1000, 1, 6);
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            // The periods 50, 6 and 7 differ, so the combinations keep changing: 200 to 14900 Hz,
            // orders 1 to 6 and Q from 0.5 to 6.5.
            lp.prepare (44100, 200.0f + (float) (i % 50) * 300.0f, 1 + i % 6, 0.5f + (float) (i % 7));
            peak.prepare (RBJFilterType::peak, 44100, 100.0f + (float) (i % 40) * 400.0f, 0.5f + (float) (i % 5), -12.0f + (float) (i % 25));
            std::vector<float> grid = { 0.1f, 1.0f }, db;
            lp.calculateMagnitudeResponse (grid, db);
        }
        done = true;
    });
    bool finite = true;
    std::vector<float> l (64), r (64);
    int blocks = 0;
    // At least ten blocks run even if the writer finishes first. The input is refilled each time,
    // so a non-finite output can only come from the filters.
    while (! done || blocks < 10)
    {
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = r[i] = (float) std::sin (0.3 * (double) i);
        float* ch[2] = { l.data(), r.data() };
        lp.process (64, ch);
        peak.process (64, ch);
        for (float v : l)
            finite = finite && std::isfinite (v);
        ++blocks;
    }
    writer.join();
    EXPECT_TRUE (finite);
}
