#include "dsp/ZnIRData.h"
#include "dsp/ZnReverbV1.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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

/** The reverb's output for a unit impulse at sample 0, blockSize at a time. */
std::vector<float> impulseResponse (ZnReverbV1& reverb, int length, int blockSize)
{
    juce::AudioBuffer<float> in (2, length), out (2, length);
    in.clear();
    out.clear();
    in.setSample (0, 0, 1.0f);
    in.setSample (1, 0, 1.0f);
    for (int s = 0; s < length; s += blockSize)
    {
        const int n = std::min (blockSize, length - s);
        juce::dsp::AudioBlock<float> a (in), b (out);
        auto ia = a.getSubBlock ((size_t) s, (size_t) n);
        auto ob = b.getSubBlock ((size_t) s, (size_t) n);
        juce::dsp::ProcessContextNonReplacing<float> ctx (ia, ob);
        reverb.process (ctx);
    }
    return { out.getReadPointer (0), out.getReadPointer (0) + length };
}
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
    for (int i = 100; i < 1100; ++i)
        ASSERT_EQ (ir.sizedIR.getSample (0, i), ir.rawIR.getSample (0, i));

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
