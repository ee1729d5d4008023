#include "dsp/ZnBuiltInIRs.h"
#include "dsp/ZnIRData.h"
#include "dsp/ZnReverbV1.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
{
    juce::MemoryBlock block;
    juce::WavAudioFormat wav;
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    return block;
}

juce::AudioBuffer<float> click (int channels, int length, int at, float value = 1.0f)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, at, value);
    return b;
}

/** Runs blocks of silence until the convolution uses a response of the given size, then lets its
    engine crossfade and the old tail pass. */
void waitForResponse (ZnReverbV1& reverb, int size)
{
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    in.clear();
    for (int i = 0; i < 20000 && reverb.getCurrentIRSize() != size; ++i)
    {
        juce::dsp::AudioBlock<float> a (in), b (out);
        juce::dsp::ProcessContextNonReplacing<float> ctx (a, b);
        reverb.process (ctx);
        juce::Thread::sleep (1);
    }
    ASSERT_EQ (reverb.getCurrentIRSize(), size);
    for (int i = 0; i < 300; ++i)
    {
        juce::dsp::AudioBlock<float> a (in), b (out);
        juce::dsp::ProcessContextNonReplacing<float> ctx (a, b);
        reverb.process (ctx);
    }
}

/** The reverb's output for input (both channels), blockSize samples per call. */
juce::AudioBuffer<float> render (ZnReverbV1& reverb, const std::vector<float>& input, int blockSize)
{
    const int length = (int) input.size();
    juce::AudioBuffer<float> in (2, length), out (2, length);
    for (int ch = 0; ch < 2; ++ch)
        std::copy (input.begin(), input.end(), in.getWritePointer (ch));
    out.clear();
    for (int s = 0; s < length; s += blockSize)
    {
        const int n = std::min (blockSize, length - s);
        juce::dsp::AudioBlock<float> a (in), b (out);
        auto ia = a.getSubBlock ((size_t) s, (size_t) n);
        auto ob = b.getSubBlock ((size_t) s, (size_t) n);
        juce::dsp::ProcessContextNonReplacing<float> ctx (ia, ob);
        reverb.process (ctx);
    }
    return out;
}

/** The reverb's output for a unit impulse at sample 0, blockSize at a time. */
std::vector<float> impulseResponse (ZnReverbV1& reverb, int length, int blockSize)
{
    std::vector<float> unit ((size_t) length, 0.0f);
    unit[0] = 1.0f;
    const auto out = render (reverb, unit, blockSize);
    return { out.getReadPointer (0), out.getReadPointer (0) + length };
}

/** A decaying noise response, different per channel (seeded). */
juce::AudioBuffer<float> decayingNoise (int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    juce::AudioBuffer<float> b (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, 0.9f * u (rng) * std::exp (-5.0f * (float) i / (float) length));
    return b;
}

/** Loads response as the reverb's user response at unit wet gain and waits until it is in use. */
void useUserResponse (ZnReverbV1& reverb, const juce::AudioBuffer<float>& response, const ScopedTempDir& dir, const char* name)
{
    const juce::File file = dir.get().getChildFile (name);
    const auto bytes = wavBytes (response, 44100.0);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    juce::String error;
    ASSERT_TRUE (reverb.loadUserIR (file, error)) << error;
    reverb.setSendDb (0.0f);
    reverb.setVolumeDb (0.0f);
    reverb.setIRType (4);
    waitForResponse (reverb, response.getNumSamples());
}

/** Bursts of noise (the same on both channels) starting at the given samples, silence elsewhere. */
std::vector<float> bursts (int length, std::initializer_list<int> starts, int burstLength = 1500)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    std::vector<float> x ((size_t) length, 0.0f);
    for (int start : starts)
        for (int i = start; i < std::min (length, start + burstLength); ++i)
            x[(size_t) i] = u (rng);
    return x;
}

/** The largest difference between output and the direct (time-domain, double) convolution of
    input with the user response of reverb as its convolution normalises it (0.125 over the root of
    the larger channel energy; same rate, no pre-delay), in dB relative to the direct output's peak. */
double errorAgainstDirectConvolution (const ZnReverbV1& reverb, const std::vector<float>& input, const juce::AudioBuffer<float>& output)
{
    const ZnIRData* ir = reverb.getIR (ZnReverbV1::userType);
    const int n = ir->getLength();
    const auto& h = ir->currentBuffer();
    // The energy summed in single precision, sample by sample, as the convolution's normalisation
    // does: the gain then matches to the last bit and the comparison sees the convolution alone.
    float energy = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        float e = 0.0f;
        for (int k = 0; k < n; ++k)
            e += h.getSample (ch, ir->preDelaySpace + k) * h.getSample (ch, ir->preDelaySpace + k);
        energy = std::max (energy, e);
    }
    const double scale = (double) (0.125f / std::sqrt (energy)) * reverb.getWetGain();
    double peak = 0.0, worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* hk = h.getReadPointer (ch, ir->preDelaySpace);
        for (int i = 0; i < (int) input.size(); ++i)
        {
            double y = 0.0;
            for (int k = 0; k < n && k <= i; ++k)
                y += (double) input[(size_t) (i - k)] * hk[k];
            y *= scale;
            peak = std::max (peak, std::abs (y));
            worst = std::max (worst, std::abs (y - (double) output.getSample (ch, i)));
        }
    }
    return 20.0 * std::log10 (std::max (worst, 1e-30) / peak);
}

/** The stated accuracy of the FFT convolution against a direct convolution. */
constexpr double convolutionToleranceDb = -120.0;
} // namespace

TEST (ImpulseResponseData, BuiltInImagesHaveTheirLengths)
{
    ZnReverbV1 reverb;
    const int frames[] = { 41895, 70560, 88201, 185220 };
    for (int t = 0; t < 4; ++t)
    {
        const ZnIRData* ir = reverb.getIR (t);
        ASSERT_NE (ir, nullptr);
        EXPECT_EQ (ir->getLength(), frames[t]) << ZnReverbV1::irNames[(size_t) t];
        EXPECT_EQ (ir->sampleRate, 44100.0f);
        EXPECT_EQ (ir->rawIR.getNumSamples(), 96000 + frames[t]);
        EXPECT_EQ (ir->rawIR.getMagnitude (0, 0, 96000), 0.0f);
        // Decorrelated channels.
        double dot = 0, e0 = 0, e1 = 0;
        for (int i = 96000 + 2000; i < ir->rawIR.getNumSamples(); ++i)
        {
            const double a = ir->rawIR.getSample (0, i), b = ir->rawIR.getSample (1, i);
            dot += a * b;
            e0 += a * a;
            e1 += b * b;
        }
        EXPECT_LT (std::abs (dot) / std::sqrt (e0 * e1), 0.2);
    }
}

TEST (ImpulseResponseData, RoomSizing)
{
    juce::AudioBuffer<float> ones (2, 1000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 0.5f, 1000);
    const auto bytes = wavBytes (ones, 44100.0);
    ZnIRData ir ((const char*) bytes.getData(), (int) bytes.getSize(), 100);
    ASSERT_EQ (ir.getLength(), 1000);

    ir.setRoomSize (100);
    EXPECT_EQ (&ir.currentBuffer(), &ir.rawIR);
    EXPECT_EQ (ir.sizedIR.getNumSamples(), 0) << "at 100 % the sized form is the raw one: no copy kept";

    ir.setRoomSize (1);
    const int L = (int) (1000 * (0.05 + 0.95 / 75.0));
    EXPECT_EQ (&ir.currentBuffer(), &ir.sizedIR);
    EXPECT_NEAR (ir.sizedIR.getSample (1, 100 + L), 0.5f * 0.063095726f, 1e-6);
    EXPECT_NEAR (ir.sizedIR.getSample (1, 100 + L - 1), 0.5f * 1.063095726f, 1e-4);
    EXPECT_NEAR (ir.sizedIR.getSample (1, 100), 0.5f, 1e-6);

    ir.setRoomSize (150);
    EXPECT_NEAR (ir.sizedIR.getSample (0, 1099), 0.5f * 4.981072f, 1e-3);
    EXPECT_NEAR (ir.sizedIR.getSample (0, 100), 0.5f, 1e-6);

    juce::AudioBuffer<float> view;
    ir.getProcessedAudioBuffer (view, -5);
    EXPECT_EQ (view.getNumSamples(), 1100);
    ir.getProcessedAudioBuffer (view, 100);
    EXPECT_EQ (view.getNumSamples(), 1000);
    EXPECT_EQ (view.getReadPointer (0), ir.sizedIR.getReadPointer (0, 100));
}

TEST (ImpulseResponseData, ShelfPassesRunInTheirOrder)
{
    const auto bytes = wavBytes (click (2, 2000, 0), 44100.0);
    ZnIRData ir ((const char*) bytes.getData(), (int) bytes.getSize(), 50);
    ir.setRoomSize (100);
    BiquadFilter ls (2), hs (2);
    ls.prepare (RBJFilterType::lowShelf, 44100.0f, 160.0f, 0.5f, 12.0f);
    hs.prepare (RBJFilterType::highShelf, 44100.0f, 5000.0f, 0.5f, -12.0f);

    ir.setFilterStatus (&ls, true, &hs, false);
    EXPECT_EQ (&ir.currentBuffer(), &ir.lowShelfIR);
    const float lowOnly = ir.lowShelfIR.getSample (0, 50);
    ir.setFilterStatus (&ls, true, &hs, true); // one high-shelf pass over lowShelfIR
    EXPECT_EQ (ir.lastShelf, 3);
    EXPECT_EQ (&ir.currentBuffer(), &ir.highShelfIR);
    EXPECT_EQ (ir.lowShelfIR.getSample (0, 50), lowOnly);

    // The low shelf changes while the high shelf ran last: HS on the plain response, then LS.
    ls.prepare (RBJFilterType::lowShelf, 44100.0f, 160.0f, 0.5f, 6.0f);
    ir.setFilterCoeff (&ls, &hs, true);
    EXPECT_EQ (ir.lastShelf, 2);
    EXPECT_EQ (&ir.currentBuffer(), &ir.lowShelfIR);
    // Both shelves in either order give the same response (linear filters).
    ZnIRData again ((const char*) bytes.getData(), (int) bytes.getSize(), 50);
    again.setRoomSize (100);
    again.setFilterStatus (&ls, true, &hs, true);
    for (int i = 50; i < 2050; i += 37)
        ASSERT_NEAR (ir.currentBuffer().getSample (1, i), again.currentBuffer().getSample (1, i), 1e-5);

    // Both applied with lastShelf 2: switching the low shelf off only clears its flag, because
    // highShelfIR already holds the high shelf of the plain response.
    ir.setFilterStatus (&ls, false, &hs, true);
    EXPECT_FALSE (ir.lowShelfApplied);
    EXPECT_TRUE (ir.highShelfApplied);
    EXPECT_EQ (&ir.currentBuffer(), &ir.highShelfIR);
}

TEST (ImpulseResponseData, BadImagesGiveAnEmptyResponseAndMonoFillsBoth)
{
    const char junk[] = "RIFF....this is not a wave file at all";
    ZnIRData bad (junk, (int) sizeof (junk), 96000);
    EXPECT_TRUE (bad.isEmpty());
    bad.setRoomSize (50);
    BiquadFilter f (2);
    bad.setFilterStatus (&f, true, &f, true);
    juce::AudioBuffer<float> view;
    bad.getProcessedAudioBuffer (view, 0);
    EXPECT_EQ (view.getNumSamples(), 0);

    juce::AudioBuffer<float> mono (1, 300);
    for (int i = 0; i < 300; ++i)
        mono.setSample (0, i, std::sin ((float) i * 0.1f) * 0.5f);
    const auto bytes = wavBytes (mono, 48000.0, 16);
    ZnIRData ir ((const char*) bytes.getData(), (int) bytes.getSize(), 10);
    ASSERT_EQ (ir.getLength(), 300);
    EXPECT_EQ (ir.sampleRate, 48000.0f);
    for (int i = 10; i < 310; ++i)
        ASSERT_EQ (ir.rawIR.getSample (0, i), ir.rawIR.getSample (1, i));
}

TEST (Reverb, WetGainRule)
{
    ZnReverbV1 reverb;
    EXPECT_NEAR (reverb.getWetGain(), std::pow (10.0f, -9.0f / 20.0f) * 3.5481339f, 1e-5); // +2 dB
    EXPECT_NEAR (reverb.getWetGain(), 1.2589f, 1e-4);
    reverb.setSendDb (-60.0f);
    reverb.setVolumeDb (-60.0f);
    EXPECT_EQ (reverb.getWetGain(), 0.0f);
    reverb.setSendDb (0.0f);
    reverb.setVolumeDb (0.0f);
    reverb.setIRType (4);
    EXPECT_EQ (reverb.getWetGain(), 1.0f); // no per-response factor for a user response
}

TEST (Reverb, UserClickResponseGivesTheScaledDelayedInput)
{
    ScopedTempDir dir;
    const int k = 100;
    const juce::File file = dir.get().getChildFile ("click.wav");
    const auto bytes = wavBytes (click (2, 400, k), 44100.0);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    ZnReverbV1 reverb;
    juce::String error;
    ASSERT_TRUE (reverb.loadUserIR (file, error)) << error;
    reverb.setSendDb (0.0f);
    reverb.setPreDelayMs (10); // 441 samples at the response's rate
    reverb.setIRType (4);
    EXPECT_EQ (reverb.getPreDelaySamples(), 441);
    waitForResponse (reverb, 441 + 400);

    for (int blockSize : { 1, 77, 512 })
    {
        const auto out = impulseResponse (reverb, 2048, blockSize);
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (out[(size_t) i], i == k + 441 ? 0.125f : 0.0f, 1e-4) << "block " << blockSize << " sample " << i;
    }
}

// The wet gain changed while the send sounds (a response that repeats its input at once, so that
// nothing in the response smooths the change): around the change the largest jump between two
// consecutive samples stays within twice the larger of the steady renders' at either gain.
TEST (Reverb, AWetGainChangeIsHeardWithoutAClick)
{
    ScopedTempDir dir;
    constexpr int length = 8192, change = 4096, window = 1323; // 30 ms at 44.1 kHz
    std::vector<float> input ((size_t) length);
    for (int i = 0; i < length; ++i)
        input[(size_t) i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * (float) i / 44100.0f);
    const auto largestStep = [] (const juce::AudioBuffer<float>& out)
    {
        float largest = 0.0f;
        for (int i = change - 1; i < change + window; ++i)
            largest = std::max (largest, std::abs (out.getSample (0, i + 1) - out.getSample (0, i)));
        return largest;
    };
    const auto run = [&] (float sendBefore, float sendAfter)
    {
        ZnReverbV1 reverb;
        useUserResponse (reverb, click (2, 64, 0), dir, "click.wav");
        reverb.setSendDb (sendBefore);
        const std::vector<float> first (input.begin(), input.begin() + change), second (input.begin() + change, input.end());
        const auto a = render (reverb, first, 512);
        reverb.setSendDb (sendAfter);
        const auto b = render (reverb, second, 512);
        juce::AudioBuffer<float> out (2, length);
        for (int ch = 0; ch < 2; ++ch)
        {
            out.copyFrom (ch, 0, a, ch, 0, change);
            out.copyFrom (ch, change, b, ch, 0, length - change);
        }
        return out;
    };
    for (const auto& [from, to] : { std::pair { -60.0f, 6.0f }, std::pair { 6.0f, -60.0f }, std::pair { -12.0f, -6.0f } })
    {
        SCOPED_TRACE (juce::String (from) + " -> " + juce::String (to) + " dB");
        const float steady = std::max (largestStep (run (from, from)), largestStep (run (to, to)));
        ASSERT_GT (steady, 0.0f);
        EXPECT_LE (largestStep (run (from, to)), 2.0f * steady);
    }
}

TEST (Reverb, PreDelayKeepsItsTimeAtFortyEightKilohertz)
{
    ScopedTempDir dir;
    const juce::File file = dir.get().getChildFile ("click44.wav");
    const auto bytes = wavBytes (click (2, 200, 0), 44100.0);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    ZnReverbV1 reverb;
    reverb.prepareToPlay (48000.0f, 512);
    juce::String error;
    ASSERT_TRUE (reverb.loadUserIR (file, error)) << error;
    reverb.setSendDb (0.0f);
    reverb.setPreDelayMs (100);
    reverb.setIRType (4);
    EXPECT_EQ (reverb.getPreDelaySamples(), 4410); // zeros at the response's own 44.1 kHz
    // The built-in response loaded at prepare time is already in the engine, so wait for the
    // user's one by its length: 4410 zeros and 200 frames at 44.1 kHz, resampled to 48 kHz.
    waitForResponse (reverb, juce::roundToInt ((4410 + 200) * 48000.0 / 44100.0));
    const auto response = impulseResponse (reverb, 8192, 512);
    int peak = 0;
    for (int i = 1; i < 8192; ++i)
        if (std::abs (response[(size_t) i]) > std::abs (response[(size_t) peak]))
            peak = i;
    EXPECT_NEAR (peak, 4800, 1);
}

TEST (Reverb, BadUserFilesAreRefusedAndThePreviousResponseKept)
{
    ScopedTempDir dir;
    ZnReverbV1 reverb;
    const juce::File good = dir.get().getChildFile ("good.wav");
    const auto bytes = wavBytes (click (2, 300, 5), 44100.0);
    ASSERT_TRUE (good.replaceWithData (bytes.getData(), bytes.getSize()));
    juce::String error;
    ASSERT_TRUE (reverb.loadUserIR (good, error));
    const ZnIRData* before = reverb.getIR (4);

    const juce::File notWav = dir.get().getChildFile ("notes.wav");
    notWav.replaceWithText ("hello");
    const juce::File empty = dir.get().getChildFile ("empty.wav");
    const auto emptyBytes = wavBytes (juce::AudioBuffer<float> (2, 0), 44100.0);
    empty.replaceWithData (emptyBytes.getData(), emptyBytes.getSize());
    // A header that claims about 700 million frames over a small file.
    const juce::File huge = dir.get().getChildFile ("huge.wav");
    juce::MemoryBlock h (bytes);
    for (size_t i = 0; i + 8 < h.getSize(); ++i)
        if (std::memcmp ((const char*) h.getData() + i, "data", 4) == 0)
        {
            const uint32_t big = 0xfffffff0u;
            std::memcpy ((char*) h.getData() + i + 4, &big, 4);
            break;
        }
    huge.replaceWithData (h.getData(), h.getSize());

    for (const auto& f : { dir.get().getChildFile ("missing.wav"), notWav, empty, huge })
    {
        error.clear();
        EXPECT_FALSE (reverb.loadUserIR (f, error)) << f.getFileName();
        EXPECT_FALSE (error.isEmpty());
        EXPECT_EQ (reverb.getIR (4), before);
        EXPECT_EQ (reverb.userIRPath, good.getFullPathName());
    }
}

TEST (ImpulseResponseData, BuiltInResponsesAreSharedAndProcessedPerReverb)
{
    ZnReverbV1 a, b;
    for (int t = 0; t < ZnBuiltInIRs::count; ++t)
    {
        ASSERT_FALSE (a.getIR (t)->isEmpty());
        EXPECT_EQ (a.getIR (t)->rawIR.getReadPointer (1), b.getIR (t)->rawIR.getReadPointer (1)) << ZnReverbV1::irNames[(size_t) t];
        EXPECT_EQ (a.getIR (t)->rawIR.getReadPointer (0), ZnBuiltInIRs::decoded (t)->getReadPointer (0));
    }

    // One reverb's room size and shelves give it its own processed copy; the other reverb and the
    // shared samples stay as they were.
    const auto* shared = ZnBuiltInIRs::decoded (2).get();
    const double before = shared->getRMSLevel (0, 0, shared->getNumSamples());
    a.setRoomSize (40);
    a.setBassGainDb (9.0f);
    a.setBassOn (true);
    const auto& processed = a.getIR (2)->currentBuffer();
    EXPECT_NE (processed.getReadPointer (0), shared->getReadPointer (0));
    EXPECT_EQ (processed.getNumSamples(), shared->getNumSamples());
    EXPECT_EQ (processed.getMagnitude (0, 0, ZnBuiltInIRs::preDelaySpace), 0.0f) << "pre-delay space cleared";
    EXPECT_NE (processed.getSample (0, ZnBuiltInIRs::preDelaySpace + 50000), shared->getSample (0, ZnBuiltInIRs::preDelaySpace + 50000));
    EXPECT_EQ (&b.getIR (2)->currentBuffer(), &b.getIR (2)->rawIR);
    EXPECT_EQ (shared->getRMSLevel (0, 0, shared->getNumSamples()), before);

    // Back to the plain response: the shared samples again.
    a.setBassOn (false);
    a.setRoomSize (100);
    EXPECT_EQ (a.getIR (2)->currentBuffer().getReadPointer (0), shared->getReadPointer (0));
    EXPECT_EQ (ZnBuiltInIRs::decoded (-1), nullptr);
    EXPECT_TRUE (ZnBuiltInIRs::make (ZnBuiltInIRs::count)->isEmpty());
}

TEST (Reverb, FastConvolutionStaysWithinToleranceOfDirectConvolution)
{
    struct Case
    {
        const char* what;
        int responseLength, blockSize, length;
        std::initializer_list<int> burstStarts;
    };
    // The long silence is well past the response and the engine's partitions, so the convolution
    // is skipped there and must come back with nothing of its past lost or left over.
    const Case cases[] = {
        { "short response, whole blocks", 300, 512, 6000, { 0 } },
        { "response past the head partition, odd blocks", 6000, 77, 16000, { 100 } },
        { "long response, one-sample blocks", 20000, 1, 30000, { 0 } },
        { "two bursts around a skipped silence", 3000, 512, 52000, { 0, 40000 } },
        { "a burst within the tail of the last, odd blocks", 3000, 301, 52000, { 0, 3500, 45000 } },
    };
    ScopedTempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZnReverbV1 reverb;
        useUserResponse (reverb, decayingNoise (c.responseLength, 11u + (unsigned) c.responseLength), dir, "noise.wav");
        const auto input = bursts (c.length, c.burstStarts);
        const auto output = render (reverb, input, c.blockSize);
        EXPECT_LT (errorAgainstDirectConvolution (reverb, input, output), convolutionToleranceDb);
    }
}

TEST (Reverb, SilenceSkipsTheConvolutionAndGivesExactZeros)
{
    ScopedTempDir dir;
    ZnReverbV1 reverb;
    useUserResponse (reverb, decayingNoise (3000, 3u), dir, "a.wav");
    EXPECT_TRUE (reverb.isConvolutionIdle()) << "long silence while waiting for the response";

    const auto input = bursts (40000, { 0 });
    const auto output = render (reverb, input, 512);
    EXPECT_FALSE (output.getMagnitude (0, 0, 4000) == 0.0f);
    EXPECT_TRUE (reverb.isConvolutionIdle());
    EXPECT_EQ (output.getMagnitude (0, 30000, 10000), 0.0f);
    EXPECT_EQ (output.getMagnitude (1, 30000, 10000), 0.0f);

    // A filter's alternating denormal guard (+-1e-8) counts as silence: after a burst, the
    // convolution goes idle on it and gives exact zeros.
    auto guarded = bursts (40000, { 0 });
    for (int i = 1500; i < 40000; ++i)
        guarded[(size_t) i] = (i % 2 == 0 ? 1.0e-8f : -1.0e-8f);
    const auto quiet = render (reverb, guarded, 512);
    EXPECT_LT (errorAgainstDirectConvolution (reverb, guarded, quiet), convolutionToleranceDb);
    EXPECT_TRUE (reverb.isConvolutionIdle());
    EXPECT_EQ (quiet.getMagnitude (0, 30000, 10000), 0.0f);

    // A silent input at zero wet gain is skipped the same way.
    reverb.setSendDb (-60.0f);
    reverb.setVolumeDb (-60.0f);
    render (reverb, std::vector<float> (221, 0.0f), 512);   // the wet gain glides to 0 over 5 ms
    const auto muted = render (reverb, bursts (40000, { 0 }), 512);
    EXPECT_EQ (muted.getMagnitude (0, 0, 40000), 0.0f);
    EXPECT_TRUE (reverb.isConvolutionIdle());
}

TEST (Reverb, ResponseTakenUpWhileIdleIsUsedWholeWhenSoundResumes)
{
    ScopedTempDir dir;
    ZnReverbV1 reverb;
    useUserResponse (reverb, decayingNoise (2000, 5u), dir, "first.wav");
    ASSERT_TRUE (reverb.isConvolutionIdle());
    // Two more responses arrive while the convolution is idle: the sound that follows must be the
    // last one's response alone, with no crossfade from an earlier one.
    useUserResponse (reverb, decayingNoise (2500, 6u), dir, "second.wav");
    useUserResponse (reverb, decayingNoise (2200, 8u), dir, "third.wav");
    ASSERT_TRUE (reverb.isConvolutionIdle());
    const auto input = bursts (8000, { 0 });
    const auto output = render (reverb, input, 512);
    EXPECT_LT (errorAgainstDirectConvolution (reverb, input, output), convolutionToleranceDb);
}

// A response posted again unchanged (the same settings re-prepared, the same rate prepared again)
// builds no new engine: the ringing tail goes on exactly as without the call. A changed room size
// does build one, and the tail is crossfaded to it.
TEST (Reverb, UnchangedResponseIsNotRebuiltAndItsTailRingsOn)
{
    ScopedTempDir dir;
    const auto input = bursts (12000, { 0 });
    const std::vector<float> first (input.begin(), input.begin() + 4096), rest (input.begin() + 4096, input.end());

    const auto tailAfter = [&] (const std::function<void (ZnReverbV1&)>& between)
    {
        ZnReverbV1 reverb;
        reverb.setOn (true);
        useUserResponse (reverb, decayingNoise (6000, 9u), dir, "ring.wav");
        render (reverb, first, 512);
        between (reverb);
        return render (reverb, rest, 512);
    };
    const auto untouched = tailAfter ([] (ZnReverbV1&) {});
    ASSERT_GT (untouched.getMagnitude (0, 512), 1.0e-3f); // the tail is ringing

    struct Case { const char* what; std::function<void (ZnReverbV1&)> change; bool same; };
    const std::vector<Case> cases {
        { "re-prepared with the same settings", [] (ZnReverbV1& r) { r.reprepareCurrent(); }, true },
        { "the same rate and block prepared again", [] (ZnReverbV1& r) { r.setSampleRate ((float) r.getSampleRate()); }, false },
        { "a smaller room", [] (ZnReverbV1& r) { r.setRoomSize (60); }, false },
    };
    for (const auto& c : cases)
    {
        const auto tail = tailAfter (c.change);
        float diff = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tail.getNumSamples(); ++i)
                diff = std::max (diff, std::abs (tail.getSample (ch, i) - untouched.getSample (ch, i)));
        if (c.same)
            EXPECT_EQ (diff, 0.0f) << c.what;
        else
            EXPECT_GT (diff, 1.0e-4f) << c.what;
    }
}

TEST (Reverb, AHeldEngineIsBuiltOnceAtTheRateInUse)
{
    // The plug-in's rack: made before the rate is known, given its settings and the default
    // rate, then the engine rate. Held, it builds its only engine at the release, and sounds
    // exactly as a reverb that built one at every step.
    const auto bringUp = [] (ZnReverbV1& reverb)
    {
        reverb.setOn (true);
        reverb.setSendDb (0.0f);
        reverb.setSampleRate (44100.0f);
        reverb.setRoomSize (70);
        reverb.setPreDelayMs (20);
        reverb.setBassOn (true);
        reverb.setSampleRate (48000.0f);
    };
    ZnReverbV1 eager;
    bringUp (eager);
    const int size = eager.getCurrentIRSize();
    ASSERT_GT (size, 0);

    ZnReverbV1 held (ZnReverbV1::EngineStart::onRelease);
    bringUp (held);
    EXPECT_EQ (held.getCurrentIRSize(), 0) << "no engine before the release";
    held.releaseEngine();
    EXPECT_EQ (held.getCurrentIRSize(), size);
    held.releaseEngine();   // a second release builds nothing more
    EXPECT_EQ (held.getCurrentIRSize(), size);
    const auto expected = impulseResponse (eager, 16384, 512);
    EXPECT_GT (*std::max_element (expected.begin(), expected.end()), 0.0f);
    EXPECT_EQ (impulseResponse (held, 16384, 512), expected);

    // Until the release, the reverb is silent.
    ZnReverbV1 unreleased (ZnReverbV1::EngineStart::onRelease);
    bringUp (unreleased);
    std::vector<float> impulse (2048, 0.0f);
    impulse[0] = 1.0f;
    const auto out = render (unreleased, impulse, 512);
    EXPECT_EQ (out.getMagnitude (0, 0, 2048), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, 2048), 0.0f);
}

TEST (Reverb, AHeldReverbMakesItsResponseWhenUsedAndSoundsAsAnEagerOne)
{
    // A held reverb makes a built-in response only once it is asked for (a setter that reshapes
    // it, or the release); whatever the order of the settings before that, the released reverb
    // sounds exactly as one that made and prepared its response at construction.
    struct Case
    {
        const char* name;
        std::function<void (ZnReverbV1&)> settings;
    };
    const Case cases[] = {
        { "nothing set: the construction type at the release", [] (ZnReverbV1&) {} },
        { "rate only", [] (ZnReverbV1& r) { r.setSampleRate (48000.0f); } },
        { "another type", [] (ZnReverbV1& r) { r.setIRType (0); r.setSampleRate (48000.0f); } },
        { "another type, then back", [] (ZnReverbV1& r) { r.setIRType (1); r.setRoomSize (60); r.setIRType (2); } },
        { "shelf gains while the shelves are off, then on",
          [] (ZnReverbV1& r)
          {
              r.setBassGainDb (6.0f);
              r.setTrebleGainDb (-4.0f);
              r.setSampleRate (48000.0f);
              r.setTrebleOn (true);
              r.setBassOn (true);
          } },
        { "pre-delay and room size at two rates",
          [] (ZnReverbV1& r)
          {
              r.setSampleRate (44100.0f);
              r.setPreDelayMs (35);
              r.setRoomSize (80);
              r.setSampleRate (48000.0f);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZnReverbV1 eager, held (ZnReverbV1::EngineStart::onRelease);
        for (auto* r : { &eager, &held })
        {
            r->setOn (true);
            r->setSendDb (0.0f);
            c.settings (*r);
        }
        held.releaseEngine();
        ASSERT_EQ (held.getCurrentIRSize(), eager.getCurrentIRSize());
        const auto expected = impulseResponse (eager, 8192, 512);
        EXPECT_GT (*std::max_element (expected.begin(), expected.end()), 0.0f);
        EXPECT_EQ (impulseResponse (held, 8192, 512), expected);
    }
}
