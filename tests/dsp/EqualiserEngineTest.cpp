#include "dsp/BandPassFilter.h"
#include "dsp/BiquadFilter.h"
#include "dsp/ZnEQV1.h"
#include "tests/TestNoise.h"
#include "tests/TraceCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
constexpr float fs = 44100.0f;
constexpr int settle = 2205 + 4410;

std::vector<float> sine (float hz, int n, float amplitude = 0.25f)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * hz * i / fs);
    return s;
}

std::vector<float> noise (int n)
{
    return testNoise (n, 12345, 0.5f);
}

/** Runs l and r (copies) through eq in blocks of blockSize. */
void render (ZnEQV1& eq, std::vector<float>& l, std::vector<float>& r, int blockSize)
{
    for (size_t start = 0; start < l.size(); start += (size_t) blockSize)
    {
        const size_t n = std::min ((size_t) blockSize, l.size() - start);
        float* ch[2] = { l.data() + start, r.data() + start };
        juce::dsp::AudioBlock<float> block (ch, 2, n);
        juce::dsp::ProcessContextReplacing<float> ctx (block);
        eq.process (ctx);
    }
}

double rmsDb (const std::vector<float>& s, size_t from)
{
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i)
        sum += (double) s[i] * s[i];
    return 10.0 * std::log10 (sum / (double) (s.size() - from));
}

/** Band 0 set as a state load does it: flag cleared, values written, one `init`; then settled. */
void loadBand0 (ZnEQV1& eq, int type, float freq, float gain, float q, int order)
{
    eq.initialised = false;
    eq.setParam (0, eqType, (float) type);
    eq.setParam (0, eqFrequency, freq);
    eq.setParam (0, eqGain, gain);
    eq.setParam (0, eqQ, q);
    eq.setParam (0, eqOrder, (float) order);
    eq.initialised = true;
    eq.init();
    auto l = noise (settle + 4096), r = l;
    render (eq, l, r, 512);
    ASSERT_EQ (eq.getState(), ZnEQV1::idle);
}

double gainAt (ZnEQV1& eq, float hz)
{
    const int n = 44100;
    auto in = sine (hz, n);
    auto l = in, r = in;
    render (eq, l, r, 512);
    return rmsDb (l, (size_t) n / 2) - rmsDb (in, (size_t) n / 2);
}
} // namespace

TEST (EqualiserEngine, EachBandTypeGivesItsResponse)
{
    struct Case
    {
        int type;
        float freq, gain, q;
        int order;
        float probe;
        double expectedDb; // NAN: the band filter's own magnitude curve
    };
    const Case cases[] = {
        { 2, 1000.0f, 12.0f, 1.0f, 2, 1000.0f, 12.0 },   // peak: full gain at its frequency
        { 2, 1000.0f, -9.0f, 2.0f, 2, 1000.0f, -9.0 },
        { 1, 300.0f, 12.0f, 1.0f, 2, 300.0f, 6.0 },      // shelves: half the gain at their frequency
        { 1, 300.0f, 12.0f, 1.0f, 2, 25.0f, 12.0 },      // ... the full gain deep in the shelf
        { 3, 4000.0f, -10.0f, 1.0f, 2, 4000.0f, -5.0 },
        { 3, 4000.0f, -10.0f, 1.0f, 2, 19000.0f, -10.0 },
        { 0, 1000.0f, 0.0f, 0.7071f, 4, 250.0f, NAN },     // cuts: what their poles give
        { 0, 1000.0f, 0.0f, 1.0f, 2, 1000.0f, NAN },
        { 4, 2000.0f, 0.0f, 0.7071f, 6, 4000.0f, NAN },
        { 4, 2000.0f, 0.0f, 0.7071f, 1, 500.0f, NAN },
    };
    for (const auto& c : cases)
    {
        ZnEQV1 eq;
        loadBand0 (eq, c.type, c.freq, c.gain, c.q, c.order);
        const double expected = std::isnan (c.expectedDb)
                                    ? (double) eq.getFilter (0)->magnitudeResponse (2.0f * (float) M_PI * c.probe / fs)
                                    : c.expectedDb;
        EXPECT_NEAR (gainAt (eq, c.probe), expected, 0.25) << "type " << c.type << " at " << c.probe;
    }
}

TEST (EqualiserEngine, TypeChangeKeepsTheOldFilterThenCrossfadesToTheSample)
{
    for (int blockSize : { 1, 37, 512, 4096 })
    {
        ZnEQV1 eq;
        TraceCapture trace;
        auto& lines = trace.lines;
        const int n = 20000, change = 9000;
        const auto in = noise (n);

        // Reference filters fed the same signal: the old peak from the start, the new shelf from
        // the change on (the warm-up runs it on a copy of the input).
        BiquadFilter oldRef (2), newRef (2);
        oldRef.prepare (RBJFilterType::peak, fs, 1000.0f, 1.0f, 0.0f);
        newRef.prepare (RBJFilterType::lowShelf, fs, 1000.0f, 1.0f, 0.0f);
        std::vector<float> a = in, b (in.begin() + change, in.end());
        float* pa[1] = { a.data() };
        oldRef.processMono (n, pa[0]);
        newRef.processMono ((int) b.size(), b.data());

        std::vector<float> l (in.begin(), in.begin() + change), r = l;
        render (eq, l, r, blockSize);
        eq.flushAudioLines();
        lines.clear();
        eq.setParam (0, eqType, 1.0f);
        ASSERT_EQ (eq.getState(), ZnEQV1::switchingInstance);
        std::vector<float> l2 (in.begin() + change, in.end()), r2 = l2;
        render (eq, l2, r2, blockSize);

        // Default band 0 is a peak at 0 dB and the shelf at 0 dB: compare against the references,
        // blended with the equaliser's linear crossfade.
        const ZnCrossFade tables (0.1f, fs, ZnFade::linear);
        const auto& fi = tables.getFadeIn();
        const auto& fo = tables.getFadeOut();
        ASSERT_EQ (fi.size(), 4410u);
        for (int k = 0; k < (int) l2.size(); ++k)
        {
            const float oldOut = a[(size_t) (change + k)], newOut = b[(size_t) k];
            float expected = newOut;
            if (k < 2205)
                expected = oldOut;
            else if (k < 2205 + 4410)
                expected = oldOut * fo[(size_t) (k - 2205)] + newOut * fi[(size_t) (k - 2205)];
            ASSERT_NEAR (l2[(size_t) k], expected, 1e-5) << "block " << blockSize << " sample " << k;
            ASSERT_EQ (l2[(size_t) k], r2[(size_t) k]);
        }
        eq.flushAudioLines();
        int finished = 0;
        for (auto& s : lines)
            finished += s == "switching finished, fst:0 in Stereo mode" ? 1 : 0;
        EXPECT_EQ (finished, 1) << blockSize;
        EXPECT_EQ (eq.getState(), ZnEQV1::idle);
    }
}

TEST (EqualiserEngine, AFullRebuildFromNothingIsUnfilteredThenFadesIn)
{
    ZnEQV1 eq;
    eq.setParam (0, eqActivated, 0.0f); // the only band leaves: fades out
    auto l = noise (settle + 1000), r = l;
    render (eq, l, r, 512);
    ASSERT_EQ (eq.getState(), ZnEQV1::idle);
    ASSERT_TRUE (eq.getWorkingIndices().empty());

    eq.initialised = false;
    eq.setParam (0, eqGain, 12.0f);
    eq.setParam (0, eqActivated, 1.0f);
    eq.initialised = true;
    eq.init();
    EXPECT_EQ (eq.getState(), ZnEQV1::switchingAll);
    const auto in = sine (1000.0f, 44100);
    auto a = in, b = in;
    render (eq, a, b, 333);
    for (int k = 0; k < 2205; ++k)
        ASSERT_EQ (a[(size_t) k], in[(size_t) k]) << k;
    EXPECT_NEAR (rmsDb (a, 20000) - rmsDb (in, 20000), 12.0, 0.25);
}

TEST (EqualiserEngine, NoWorkingBandPassesTheSignalTimesTheOutputGain)
{
    ZnEQV1 eq;
    eq.setParam (0, eqEnabled, 0.0f);
    auto l = noise (settle + 100), r = l;
    render (eq, l, r, 512);
    // A new makeup glides in over a few milliseconds (at most 5 ms: 221 samples at 44.1 kHz).
    const auto glide = [&eq]
    {
        auto gl = noise (221), gr = gl;
        render (eq, gl, gr, 7);
    };
    eq.setOutputGainDb (6.0f);
    glide();
    const auto in = noise (3000);
    auto a = in, b = in;
    render (eq, a, b, 1);
    for (size_t k = 0; k < in.size(); ++k)
        ASSERT_FLOAT_EQ (a[k], in[k] * std::pow (10.0f, 0.3f));
    eq.setOutputGainDb (-100.0f);
    glide();
    render (eq, a, b, 512);
    for (float v : a)
        ASSERT_EQ (v, 0.0f);
}

TEST (EqualiserEngine, SettingsAreLimitedAndSmallChangesIgnored)
{
    ZnEQV1 eq;
    TraceCapture trace;
    auto& lines = trace.lines;
    eq.setParam (0, eqFrequency, 10.0f);
    EXPECT_EQ (eq.getFrequency (0), 20.0f);
    eq.setParam (0, eqFrequency, 30000.0f);
    EXPECT_EQ (eq.getFrequency (0), 20000.0f);
    lines.clear();
    eq.setParam (0, eqFrequency, 19999.95f);
    eq.setParam (0, eqQ, 1.005f);
    eq.setParam (0, eqGain, 0.01f);
    EXPECT_TRUE (lines.empty());
    eq.setParam (0, eqGain, 3.0f);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], "set filter gain:3 for instance:0 initialized");
    EXPECT_EQ (eq.getState(), ZnEQV1::switchingAll); // gain changes start no switch (still the constructor's)
}

TEST (EqualiserEngine, NotInitialisedOnlyStoresAndPrints)
{
    ZnEQV1 eq;
    auto l = noise (settle + 10), r = l;
    render (eq, l, r, 512);
    eq.flushAudioLines();
    TraceCapture trace;
    auto& lines = trace.lines;
    eq.initialised = false;
    RBJFilter* before = eq.getFilter (0);
    eq.setParam (0, eqType, 4.0f);
    eq.setParam (3, eqActivated, 1.0f);
    eq.setParam (3, eqEnabled, 1.0f);
    EXPECT_EQ (eq.getFilter (0), before);
    EXPECT_EQ (eq.getState(), ZnEQV1::idle);
    ASSERT_EQ (lines.size(), 3u);
    for (auto& s : lines)
        EXPECT_TRUE (s.endsWith (" not initialized")) << s;
    eq.initialised = true;
    eq.init();
    EXPECT_EQ (eq.getWorkingIndices(), (std::vector<int> { 0, 3 }));
}

TEST (EqualiserEngine, SoloAuditionsTheBandRange)
{
    ZnEQV1 eq;
    loadBand0 (eq, 2, 1000.0f, 6.0f, 1.0f, 2);
    eq.setSoloInstanceIndex (0);
    EXPECT_EQ (eq.getState(), ZnEQV1::switchingToSolo);
    auto* bp = dynamic_cast<BandPassFilter*> (eq.getSoloFilter());
    ASSERT_NE (bp, nullptr);
    const auto p = bp->currentParams();
    EXPECT_NEAR (p[bp->findParamIndex (Dsp::idFrequency)], 1118.034, 0.01);
    EXPECT_NEAR (p[bp->findParamIndex (Dsp::idBandwidthHz)], 1000.0, 0.01);
    EXPECT_EQ (p[bp->findParamIndex (Dsp::idOrder)], 4.0);

    auto l = noise (settle + 10), r = l;
    render (eq, l, r, 512);
    EXPECT_NEAR (gainAt (eq, 1118.0f), 0.0, 0.5);
    EXPECT_LT (gainAt (eq, 100.0f), -30.0);
    EXPECT_LT (gainAt (eq, 12000.0f), -30.0);

    // A frequency change of the soloed band re-designs it with order 6.
    eq.setParam (0, eqFrequency, 2000.0f);
    EXPECT_EQ (bp->currentParams()[bp->findParamIndex (Dsp::idOrder)], 6.0);

    // Deactivating the soloed band ends the solo: back to the working filters.
    eq.setParam (0, eqActivated, 0.0f);
    EXPECT_EQ (eq.getSoloIndex(), -1);
    EXPECT_EQ (eq.getState(), ZnEQV1::switchingFromSolo);
    EXPECT_TRUE (eq.getWorkingIndices().empty());
}

TEST (EqualiserEngine, AngularGrid)
{
    ZnEQV1 eq;
    std::vector<float> w;
    eq.calculateAngularFreqsInLog10 (3, w);
    ASSERT_EQ (w.size(), 3u);
    const float k = 2.0f * (float) M_PI / fs;
    EXPECT_NEAR (w[0], k * 20.0f, 1e-6);
    EXPECT_NEAR (w[1], k * 632.456f, 1e-5);
    EXPECT_NEAR (w[2], k * 20000.0f, 1e-4);
}

TEST (EqualiserEngine, RebuildingABandWhileItFadesOutIsSafe)
{
    ZnEQV1 eq;
    eq.setParam (1, eqType, 2.0f);
    eq.setParam (1, eqGain, 6.0f);
    eq.setParam (1, eqActivated, 1.0f);
    eq.setParam (1, eqEnabled, 1.0f);
    auto l = noise (settle + 10), r = l;
    render (eq, l, r, 512);
    eq.setParam (1, eqActivated, 0.0f);
    EXPECT_EQ (eq.getState(), ZnEQV1::fadingOutInstance);
    auto a = noise (1000), b = a;
    render (eq, a, b, 100);
    eq.setParam (1, eqActivated, 1.0f); // rebuilds filters[1] while the fade-out still runs it
    eq.setParam (0, eqType, 3.0f);
    auto c = noise (settle * 2), d = c;
    render (eq, c, d, 64);
    for (float v : c)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ (eq.getState(), ZnEQV1::idle);
}

TEST (EqualiserEngine, FadeOutAndInAndMonoBlocks)
{
    ZnEQV1 eq;
    loadBand0 (eq, 2, 1000.0f, 12.0f, 1.0f, 2);
    eq.startFadeOut();
    EXPECT_TRUE (eq.fading.load());
    // The end of the fade is the unfiltered signal; then the flag clears (and the rack stops).
    const auto dry = sine (1000.0f, settle);
    auto l = dry, r = l;
    render (eq, l, r, 512);
    EXPECT_FALSE (eq.fading.load());
    // The crossfade reaches the new signal at full level only on its last sample.
    EXPECT_NEAR (l[(size_t) settle - 1], dry[(size_t) settle - 1], 1e-4);

    eq.fadeInWorkingInstances();
    EXPECT_EQ (eq.getState(), ZnEQV1::fadingIn);
    auto in = sine (1000.0f, 20000);
    auto mono = in;
    for (size_t s = 0; s < mono.size(); s += 100)
    {
        float* ch[1] = { mono.data() + s };
        juce::dsp::AudioBlock<float> block (ch, 1, 100);
        juce::dsp::ProcessContextReplacing<float> ctx (block);
        eq.process (ctx);
    }
    EXPECT_EQ (eq.getState(), ZnEQV1::idle);
    EXPECT_NEAR (rmsDb (mono, 10000) - rmsDb (in, 10000), 12.0, 0.25);
}

TEST (EqualiserEngine, ARebuildDuringAFadeOfTheWholeEqualiserLetsTheFadeRunOn)
{
    // A new rate (a host preparing) while a fade that no block has run yet
    // waits: the output is the one of the fade started after the new rate,
    // and the fade ends where it would (the fade-out on the unfiltered
    // signal, the fade-in on the filtered one).
    struct Case
    {
        const char* what;
        bool fadeOut;
        int length;   // samples rendered at 48 kHz: the fade-out's warm-up and crossfade, or past the fade-in
    };
    const Case cases[] { { "fade-out", true, 2205 + 4800 }, { "fade-in", false, 30000 } };
    for (const auto& c : cases)
    {
        const auto in = sine (1000.0f, c.length);
        const auto run = [&] (bool fadeFirst)
        {
            ZnEQV1 eq;
            loadBand0 (eq, 2, 1000.0f, 12.0f, 1.0f, 2);
            if (! c.fadeOut)
            {
                eq.startFadeOut();
                auto l = noise (settle), r = l;
                render (eq, l, r, 512);
            }
            const auto fade = [&] { c.fadeOut ? eq.startFadeOut() : eq.fadeInWorkingInstances(); };
            if (fadeFirst)
                fade();
            eq.setSampleRate (48000.0f);
            if (! fadeFirst)
                fade();
            auto l = in, r = in;
            render (eq, l, r, 512);
            EXPECT_FALSE (eq.fading.load()) << c.what;
            EXPECT_EQ (eq.getState(), ZnEQV1::idle) << c.what;
            return l;
        };
        const auto fadedThenRerated = run (true);
        EXPECT_TRUE (fadedThenRerated == run (false)) << c.what;
        if (c.fadeOut)
            EXPECT_NEAR (fadedThenRerated.back(), in.back(), 1e-3) << c.what;   // filtered: 0.7 away
        else
            EXPECT_GT (rmsDb (fadedThenRerated, 20000) - rmsDb (in, 20000), 11.0) << c.what;
    }
}

// The control side rebuilds bands, solos and fades while the audio side processes: every block
// stays finite and nothing is freed under the audio thread.
TEST (EqualiserEngine, ControlChangesWhileProcessing)
{
    ZnEQV1 eq;
    const ZnTrace::ScopedOverride tracing (true, [] (const juce::String&) {});   // lines built, not printed
    std::atomic<bool> done { false };
    std::thread control ([&]
    {
        for (int k = 0; k < 400; ++k)
        {
            const int band = k % 8;
            eq.setParam (band, eqActivated, 1.0f);
            eq.setParam (band, eqEnabled, 1.0f);
            eq.setParam (band, eqType, (float) (k % 5));
            eq.setParam (band, eqFrequency, 100.0f + 37.0f * (float) k);
            eq.setParam (band, eqOrder, (float) (1 + k % 6));
            if (k % 7 == 0)
                eq.setSoloInstanceIndex (k % 14 == 0 ? band : -1);
            if (k % 11 == 0)
                eq.setParam ((band + 3) % 8, eqActivated, 0.0f);
            if (k % 13 == 0)
                eq.startFadeOut();
            if (k % 17 == 0)
                eq.fadeInWorkingInstances();
        }
        done = true;
    });
    auto l = noise (256), r = l;
    while (! done.load())
    {
        auto a = l, b = r;
        float* ch[2] = { a.data(), b.data() };
        juce::dsp::AudioBlock<float> block (ch, 2, a.size());
        juce::dsp::ProcessContextReplacing<float> ctx (block);
        eq.process (ctx);
        for (float v : a)
            ASSERT_TRUE (std::isfinite (v));
    }
    control.join();
}

namespace
{
/** A held bass note: the first twelve partials of 77.8 Hz (key 51), 1/k in level, at constant
    level, the same samples on every run. */
std::vector<float> heldNote (int n)
{
    std::vector<float> s ((size_t) n, 0.0f);
    for (int k = 1; k <= 12; ++k)
        for (int i = 0; i < n; ++i)
            s[(size_t) i] += 0.3f / (float) k * (float) std::sin (2.0 * M_PI * 77.78 * k * i / fs + 0.7 * k * k);
    return s;
}

/** The bands of the main equaliser as the plug-in's defaults set them, and a 6th-order low cut at
    60 Hz, under the note's fundamental, as band 5, switched off. */
void loadDefaultBands (ZnEQV1& eq)
{
    struct B
    {
        int type;
        float freq, gain, q;
        int order;
        bool on;
    };
    const B bands[] { { 0, 30.0f, 0.0f, 1.0f, 2, true },      { 2, 75.0f, 1.0f, 1.0f, 2, true },
                      { 2, 1000.0f, -6.0f, 1.0f, 2, true },   { 2, 2800.0f, -9.0f, 4.0f, 2, true },
                      { 2, 8000.0f, -5.0f, 1.0f, 2, true },   { 0, 60.0f, 0.0f, 0.7071f, 6, false } };
    eq.initialised = false;
    for (int i = 0; i < ZnEQV1::numInstances; ++i)
    {
        const bool used = i < (int) std::size (bands);
        const auto& b = bands[(size_t) std::min (i, (int) std::size (bands) - 1)];
        eq.setParam (i, eqType, (float) b.type);
        eq.setParam (i, eqFrequency, b.freq);
        eq.setParam (i, eqGain, b.gain);
        eq.setParam (i, eqQ, b.q);
        eq.setParam (i, eqOrder, (float) b.order);
        eq.setParam (i, eqActivated, used ? 1.0f : 0.0f);
        eq.setParam (i, eqEnabled, used && b.on ? 1.0f : 0.0f);
    }
    eq.initialised = true;
    eq.init();
}

/** RMS in dB over the 10 ms window w (441 samples) counted from sample `from`. */
double windowDb (const std::vector<float>& s, int from, int w)
{
    const int n = 441;
    double sum = 0;
    for (int i = from + w * n; i < from + (w + 1) * n; ++i)
        sum += (double) s[(size_t) i] * s[(size_t) i];
    return 10.0 * std::log10 (sum / n + 1e-30);
}
} // namespace

// A change made while a note is held carries the sound from the old filters to the new ones: in
// every 10 ms of the switch the sound stays within `bound` dB below the quieter and above the
// louder of the two steady sounds (the old settings and the new ones held throughout). Two
// versions of one signal crossfade with the linear curve; where old and new differ strongly in
// phase at the note's partials (a steep low cut near its fundamental, a band-pass) the blend dips
// further, within 8 dB.
TEST (EqualiserEngine, ASwitchDuringAHeldNoteKeepsItsLevel)
{
    struct Case
    {
        const char* what;
        std::function<void (ZnEQV1&)> setup;    // before the note (settled by the change)
        std::function<void (ZnEQV1&)> change;   // made while the note is held
        double bound;                           // dB
    };
    const auto nothing = [] (ZnEQV1&) {};
    const auto lowCutOn = [] (ZnEQV1& eq) { eq.setParam (5, eqEnabled, 1.0f); };
    const Case cases[] {
        { "a band's type", nothing, [] (ZnEQV1& eq) { eq.setParam (2, eqType, 1.0f); }, 3.0 },
        { "a band removed", nothing, [] (ZnEQV1& eq) { eq.setParam (2, eqActivated, 0.0f); }, 3.0 },
        { "a band switched off", nothing, [] (ZnEQV1& eq) { eq.setParam (1, eqEnabled, 0.0f); }, 3.0 },
        { "the equaliser off", nothing, [] (ZnEQV1& eq) { eq.startFadeOut(); }, 3.0 },
        { "solo moved to another band", [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (2); },
          [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (3); }, 3.0 },
        { "solo ended", [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (3); }, [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (-1); }, 3.0 },
        { "the steep low cut switched on", nothing, lowCutOn, 8.0 },
        { "the steep low cut switched off", lowCutOn, [] (ZnEQV1& eq) { eq.setParam (5, eqEnabled, 0.0f); }, 8.0 },
        { "the steep low cut moved", lowCutOn, [] (ZnEQV1& eq) { eq.setParam (5, eqFrequency, 110.0f); }, 8.0 },
        { "the steep low cut to a +12 dB peak", lowCutOn, [] (ZnEQV1& eq) { eq.setBandType (5, 2, 12.0f, 6); }, 8.0 },
        { "solo onto the low cut", nothing, [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (0); }, 8.0 },
        { "solo onto a band-pass", nothing, [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (2); }, 8.0 },
    };
    const int before = 3 * settle, after = 3 * settle, n = before + after;
    const auto note = heldNote (n);
    for (const auto& c : cases)
    {
        // The note through the equaliser with the change made at sample changeAt: never (-1, the
        // old sound), at the start (0, the new sound once its switch has ended), or mid-note.
        const auto run = [&] (int changeAt)
        {
            ZnEQV1 eq;
            loadDefaultBands (eq);
            c.setup (eq);
            const int cut = changeAt < 0 ? n : changeAt;
            std::vector<float> l (note.begin(), note.begin() + cut), r = l;
            render (eq, l, r, 512);
            if (changeAt >= 0)
            {
                c.change (eq);
                std::vector<float> tail (note.begin() + cut, note.end()), tailR = tail;
                render (eq, tail, tailR, 512);
                l.insert (l.end(), tail.begin(), tail.end());
            }
            return l;
        };
        const auto oldSound = run (-1), newSound = run (0), switched = run (before);
        const auto again = run (before);
        EXPECT_TRUE (switched == again) << c.what << ": not the same samples run after run";
        double dip = 0, swell = 0;
        for (int w = 0; w < (after - 441) / 441; ++w)
        {
            const double a = windowDb (oldSound, before, w), b = windowDb (newSound, before, w);
            const double s = windowDb (switched, before, w);
            dip = std::min (dip, s - std::min (a, b));
            swell = std::max (swell, s - std::max (a, b));
        }
        EXPECT_GE (dip, -c.bound) << c.what;
        EXPECT_LE (swell, c.bound) << c.what;
        std::cout << "[ level    ] " << c.what << ": dip " << dip << " dB, swell " << swell << " dB\n";
    }
}
