#include "dsp/ZnPartitionedConvolution.h"
#include "dsp/ZnRealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace
{
std::vector<float> noise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-amplitude, amplitude);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = u (rng);
    return x;
}

/** The naive DFT of real x in double: bins 0 .. size / 2. */
std::vector<std::complex<double>> naiveDft (const std::vector<float>& x)
{
    const int n = (int) x.size();
    std::vector<std::complex<double>> X ((size_t) n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (int t = 0; t < n; ++t)
        {
            // The angle reduced modulo the size first, so the reference keeps its precision.
            const double angle = -2.0 * juce::MathConstants<double>::pi * (double) (((long long) k * t) % n) / n;
            sum += (double) x[(size_t) t] * std::complex<double> (std::cos (angle), std::sin (angle));
        }
        X[(size_t) k] = sum;
    }
    return X;
}

/** The direct convolution of x with response (channel ch), in double, first length samples. */
std::vector<double> directConvolution (const std::vector<float>& x, const juce::AudioBuffer<float>& response, int ch, int length)
{
    const float* h = response.getReadPointer (std::min (ch, response.getNumChannels() - 1));
    std::vector<double> y ((size_t) length, 0.0);
    for (int i = 0; i < length; ++i)
        for (int k = 0; k < response.getNumSamples() && k <= i; ++k)
            y[(size_t) i] += (double) x[(size_t) (i - k)] * h[k];
    return y;
}

double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-30)); }
} // namespace

// The forward transform against a naive DFT, and the inverse bringing the signal back times the
// size, on every size from 64 to 65536 (the naive DFT only up to 4096: it is quadratic). Stated
// tolerance: the largest bin error below -120 dB of the spectrum's peak, the round trip below
// -120 dB of the signal's peak.
TEST (RealFFT, MatchesANaiveDftAndInvertsOnEverySize)
{
    for (int order = ZnRealFFT::minOrder; order <= ZnRealFFT::maxOrder; ++order)
    {
        ZnRealFFT fft (order);
        const int n = fft.getSize();
        ASSERT_EQ (n, 1 << order);
        ASSERT_EQ (fft.getNumBins(), n / 2 + 1);
        const auto x = noise (n, (unsigned) order);
        std::vector<float> re ((size_t) fft.getNumBins()), im ((size_t) fft.getNumBins()), back ((size_t) n);
        fft.forward (x.data(), re.data(), im.data());
        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[(size_t) n / 2], 0.0f);

        if (n <= 4096)
        {
            const auto X = naiveDft (x);
            double peak = 0.0, worst = 0.0;
            for (size_t k = 0; k < X.size(); ++k)
            {
                peak = std::max (peak, std::abs (X[k]));
                worst = std::max (worst, std::abs (X[k] - std::complex<double> (re[k], im[k])));
            }
            EXPECT_LT (toDb (worst / peak), -120.0) << "size " << n;
        }

        fft.inverse (re.data(), im.data(), back.data());
        double worst = 0.0;
        for (int t = 0; t < n; ++t)
            worst = std::max (worst, std::abs ((double) back[(size_t) t] / n - x[(size_t) t]));
        EXPECT_LT (toDb (worst), -120.0) << "size " << n;
    }
}

TEST (RealFFT, SingleBinsGiveTheirCosinesAndSines)
{
    // Bin k alone (real 1 or imaginary 1, and its mirror) is a cosine or a sine of k cycles.
    ZnRealFFT fft (6);
    const int n = fft.getSize();
    for (int k : { 0, 1, 5, 31, 32 })
        for (bool imaginary : { false, true })
        {
            if (imaginary && (k == 0 || k == n / 2))
                continue;
            std::vector<float> re ((size_t) n / 2 + 1, 0.0f), im ((size_t) n / 2 + 1, 0.0f), out ((size_t) n);
            (imaginary ? im : re)[(size_t) k] = 1.0f;
            fft.inverse (re.data(), im.data(), out.data());
            const double weight = (k == 0 || k == n / 2) ? 1.0 : 2.0;
            for (int t = 0; t < n; ++t)
            {
                const double angle = 2.0 * juce::MathConstants<double>::pi * k * t / n;
                const double expected = imaginary ? -weight * std::sin (angle) : weight * std::cos (angle);
                ASSERT_NEAR (out[(size_t) t], expected, 1e-5) << "bin " << k << " sample " << t;
            }
        }
}

// Transforms made and destroyed on several threads at once (reverbs rebuilt while others play,
// other users of the library in the host): each still transforms a unit sample into a flat
// spectrum.
TEST (RealFFTConcurrent, TransformsAreMadeAndDestroyedOnManyThreadsAtOnce)
{
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([t, &wrong]
        {
            for (int round = 0; round < 400; ++round)
            {
                ZnRealFFT fft (ZnRealFFT::minOrder + (t + round) % 8);
                std::vector<float> x ((size_t) fft.getSize(), 0.0f), re ((size_t) fft.getNumBins()), im ((size_t) fft.getNumBins());
                x[0] = 1.0f;
                fft.forward (x.data(), re.data(), im.data());
                for (size_t k = 0; k < re.size(); ++k)
                    if (std::abs (re[k] - 1.0f) > 1e-6f || std::abs (im[k]) > 1e-6f)
                    {
                        ++wrong;
                        break;
                    }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}

// The engine against a direct convolution for a table of response lengths and block sizes, with
// blocks shorter than the partition, uneven blocks, a response shorter than a partition, one of
// exactly a partition, small partitions (4B FFTs) and large ones (2B). Stated tolerance: the
// largest error below -120 dB of the direct output's peak.
TEST (PartitionedConvolution, MatchesDirectConvolution)
{
    struct Case
    {
        const char* what;
        int responseLength, maxBlock;
        std::vector<int> blocks; // cycled through
        int length;
    };
    const Case cases[] = {
        { "response shorter than a partition", 100, 512, { 512 }, 3000 },
        { "response of one sample", 1, 256, { 256 }, 1000 },
        { "response exactly a partition", 512, 512, { 512 }, 3000 },
        { "long response, whole blocks", 5000, 512, { 512 }, 9000 },
        { "long response, blocks shorter than the partition", 5000, 512, { 100, 1, 411 }, 9000 },
        { "blocks of one sample", 700, 256, { 1 }, 2000 },
        { "small partition (4B FFT), odd blocks", 3000, 100, { 37, 100, 64 }, 7000 },
        { "small partition, response shorter than it", 50, 64, { 64, 3 }, 1000 },
        { "partition of 16", 400, 5, { 5, 2 }, 1200 },
        // Past 3 x tailFactor x B, the response past its first 2 x tailFactor x B samples runs in
        // an inner engine of blocks of tailFactor x B, whose work is spread over the block after
        // the one it takes.
        { "tail engine, whole blocks", 30000, 512, { 512 }, 36000 },
        { "tail engine, uneven blocks across its block boundaries", 30000, 512, { 300, 512, 7 }, 36000 },
        { "two tail blocks and one sample: no tail engine yet", 16385, 512, { 512 }, 20000 },
        { "tail engine just past its threshold", 24577, 512, { 512 }, 30000 },
        { "one tail engine of partition 256 (too short a response for a second)", 12000, 16, { 16, 5, 11 }, 14000 },
        { "two tail engines (partitions 16, 256 and 4096)", 14000, 16, { 16, 5, 11 }, 16000 },
        { "two tail engines, blocks of one sample", 12900, 16, { 1 }, 13500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> response (2, c.responseLength);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto h = noise (c.responseLength, 100u + (unsigned) ch, 0.3f);
            for (int i = 0; i < c.responseLength; ++i)
                response.setSample (ch, i, h[(size_t) i] * std::exp (-4.0f * (float) i / (float) c.responseLength));
        }
        ZnPartitionedConvolution engine (response, c.maxBlock);
        ASSERT_EQ (engine.getResponseLength(), c.responseLength);
        ASSERT_GE (engine.getPartitionSize(), c.maxBlock);

        const auto left = noise (c.length, 1u), right = noise (c.length, 2u);
        const std::vector<double> direct[2] { directConvolution (left, response, 0, c.length),
                                              directConvolution (right, response, 1, c.length) };
        std::vector<float> outL ((size_t) c.length), outR ((size_t) c.length);
        for (int pass = 0; pass < 2; ++pass) // again after a reset: nothing of the first pass left
        {
            std::fill (outL.begin(), outL.end(), 99.0f);
            std::fill (outR.begin(), outR.end(), 99.0f);
            size_t b = 0;
            for (int s = 0; s < c.length;)
            {
                const int n = std::min (c.blocks[b++ % c.blocks.size()], c.length - s);
                const float* in[2] { left.data() + s, right.data() + s };
                float* out[2] { outL.data() + s, outR.data() + s };
                engine.process (in, out, 2, n);
                s += n;
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& y = direct[ch];
                const auto& got = ch == 0 ? outL : outR;
                double peak = 0.0, worst = 0.0;
                for (size_t i = 0; i < y.size(); ++i)
                {
                    peak = std::max (peak, std::abs (y[i]));
                    worst = std::max (worst, std::abs (y[i] - (double) got[i]));
                }
                EXPECT_LT (toDb (worst / peak), -120.0) << "pass " << pass << " channel " << ch;
            }
            engine.reset();
        }
    }
}

TEST (PartitionedConvolution, MonoResponseServesBothChannelsAndInPlaceWorks)
{
    juce::AudioBuffer<float> response (1, 3);
    response.setSample (0, 0, 0.5f);
    response.setSample (0, 1, 0.0f);
    response.setSample (0, 2, -0.25f);
    ZnPartitionedConvolution engine (response, 32);
    std::vector<float> a (200, 0.0f), b (200, 0.0f);
    a[0] = 1.0f;
    b[10] = 2.0f;
    float* io[2] { a.data(), b.data() };
    engine.process (io, io, 2, 77); // in place
    float* rest[2] { a.data() + 77, b.data() + 77 };
    engine.process (rest, rest, 2, 123);
    for (int i = 0; i < 200; ++i)
    {
        const float ea = i == 0 ? 0.5f : i == 2 ? -0.25f : 0.0f;
        const float eb = i == 10 ? 1.0f : i == 12 ? -0.5f : 0.0f;
        ASSERT_NEAR (a[(size_t) i], ea, 1e-6) << i;
        ASSERT_NEAR (b[(size_t) i], eb, 1e-6) << i;
    }
}

TEST (PartitionedConvolution, PreparedResponseIsResampledAndNormalised)
{
    // Normalised: the larger channel energy becomes 1/64.
    juce::AudioBuffer<float> r (2, 1000);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto x = noise (1000, 7u + (unsigned) ch, ch == 0 ? 0.2f : 0.6f);
        std::copy (x.begin(), x.end(), r.getWritePointer (ch));
    }
    const auto same = ZnPartitionedConvolution::prepareResponse (r, 44100.0, 44100.0);
    ASSERT_EQ (same.getNumSamples(), 1000);
    double e1 = 0.0;
    for (int i = 0; i < 1000; ++i)
        e1 += (double) same.getSample (1, i) * same.getSample (1, i);
    EXPECT_NEAR (e1, 1.0 / 64.0, 1e-6);
    EXPECT_NEAR (same.getSample (0, 10) / same.getSample (1, 10), r.getSample (0, 10) / r.getSample (1, 10), 1e-5);

    // Resampled to the engine's rate: round (length x rate / response rate) samples.
    const auto up = ZnPartitionedConvolution::prepareResponse (r, 44100.0, 48000.0);
    EXPECT_EQ (up.getNumSamples(), juce::roundToInt (1000 * 48000.0 / 44100.0));
    EXPECT_EQ (up.getNumChannels(), 2);

    // Nothing gives a unit sample (normalised as well); more than two channels keep the first two;
    // a silent response is left unscaled.
    EXPECT_EQ (ZnPartitionedConvolution::prepareResponse (juce::AudioBuffer<float> (2, 0), 48000.0, 48000.0).getSample (0, 0), 0.125f);
    juce::AudioBuffer<float> three (3, 10);
    three.clear();
    const auto two = ZnPartitionedConvolution::prepareResponse (three, 48000.0, 48000.0);
    EXPECT_EQ (two.getNumChannels(), 2);
    EXPECT_EQ (two.getMagnitude (0, 10), 0.0f);
}
