#include "dsp/ZnIRData.h"
#include "dsp/ZnReverbV1.h"
#include "dsp/ZnWavLayout.h"
#include "tests/TestSupport.h"
#include "tests/WavImage.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
WavImage image (int channels, int bits, bool isFloat = false, int frames = 16)
{
    WavImage w;
    w.channels = channels;
    w.bits = bits;
    w.isFloat = isFloat;
    w.frames = frames;
    return w;
}

/** A format chunk with the given fields (a plain one's 16 bytes). */
juce::MemoryBlock format (int tag, int channels, int rate, int bytesPerSec, int bits)
{
    return WavImage::chunk ("fmt ", WavImage::formatFields (tag, channels, rate, bytesPerSec, 0, bits));
}

juce::MemoryBlock riff (std::initializer_list<juce::MemoryBlock> chunks)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    for (const auto& c : chunks)
        body << c;
    return WavImage::chunk ("RIFF", body.getMemoryBlock());
}

juce::File write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto f = folder.getChildFile (name);
    f.replaceWithData (bytes.getData(), bytes.getSize());
    return f;
}
} // namespace

TEST (WavLayout, EveryKindOfWavFileLoadsWithItsSamples)
{
    ScopedTempDir dir;
    ZnReverbV1 reverb (ZnReverbV1::EngineStart::onRelease);
    struct Kind
    {
        int bits;
        bool isFloat;
    };
    int loaded = 0;
    for (const int channels : { 1, 2, 5 })
        for (const Kind kind : { Kind { 16, false }, Kind { 24, false }, Kind { 32, false }, Kind { 32, true } })
            for (const bool extensible : { false, true })
                for (const juce::int64 rate : { 44100, 48000, 96000, 192000 })
                {
                    auto w = image (channels, kind.bits, kind.isFloat, 40);
                    w.extensible = extensible;
                    w.rate = rate;
                    const auto name = juce::String (channels) + "ch-" + juce::String (kind.bits) + (kind.isFloat ? "f" : "i")
                                    + (extensible ? "-ext-" : "-") + juce::String (rate) + ".wav";
                    const auto file = w.writeTo (dir.get().getChildFile (name));
                    juce::String error;
                    ASSERT_TRUE (reverb.loadUserIR (file, error)) << name << ": " << error;
                    const auto* ir = reverb.getIR (ZnReverbV1::userType);
                    ASSERT_EQ (ir->getLength(), 40) << name;
                    EXPECT_EQ (ir->sampleRate, (float) rate) << name;
                    for (int f = 0; f < 40; ++f)
                        for (int c = 0; c < 2; ++c)
                            ASSERT_EQ (ir->rawIR.getSample (c, ir->preDelaySpace + f), WavImage::valueAt (f, std::min (c, channels - 1)))
                                << name << " frame " << f << " channel " << c;
                    ++loaded;
                }
    EXPECT_EQ (loaded, 96);
}

TEST (WavLayout, DamagedHeadersAreRefusedWithTheirReasonAndTheResponseKept)
{
    ScopedTempDir dir;
    ZnReverbV1 reverb (ZnReverbV1::EngineStart::onRelease);
    reverb.prepareToPlay (48000.0f, 512);
    const auto good = image (2, 16, false, 300).writeTo (dir.get().getChildFile ("good.wav"));
    juce::String error;
    ASSERT_TRUE (reverb.loadUserIR (good, error)) << error;
    const ZnIRData* kept = reverb.getIR (ZnReverbV1::userType);

    auto withData = [] (WavImage w, juce::int64 claimed) { w.claimedDataBytes = claimed; return w.bytes(); };
    auto withChunk = [] (WavImage w, bool before, juce::MemoryBlock c)
    {
        (before ? w.before : w.after) = std::move (c);
        return w.bytes();
    };
    auto wideFrame = [] (int channels, int bits, bool isFloat = false)
    {
        // Holding one whole frame, so that nothing but the frame's width stops the reader.
        return image (channels, bits, isFloat, 1).bytes();
    };
    auto oneHertz = image (2, 16, false, 2000);
    oneHertz.rate = 1;
    auto hundred = image (2, 16, false, 100);
    const auto second = format (1, 2, 44100, 44100 * 8, 32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    juce::MemoryBlock notANumber (image (2, 32, true, 8).bytes());
    std::memcpy ((char*) notANumber.getData() + notANumber.getSize() - 4, &nan, 4);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* reason;
        bool byHeader = true; // false: refused by the reverb for its engine's rate, read by itself
    };
    const Case cases[] {
        { "the fuzzer's 60-byte file: 23,297 channels", WavImage::wideFrameFuzzInput(), "a frame of 46594 bytes (23297 channels of 16 bits), wider than the 5760" },
        { "2,881 channels of 16 bits", wideFrame (2881, 16), "a frame of 5762 bytes (2881 channels of 16 bits)" },
        { "1,921 channels of 24 bits", wideFrame (1921, 24), "a frame of 5763 bytes (1921 channels of 24 bits)" },
        { "1,441 channels of 32 bits", wideFrame (1441, 32), "a frame of 5764 bytes (1441 channels of 32 bits)" },
        { "1,441 channels of 32-bit float", wideFrame (1441, 32, true), "a frame of 5764 bytes (1441 channels of 32 bits)" },
        { "a rate of 1 Hz", oneHertz.bytes(), "2000 frames at 1 Hz, 96000000 at 48000 Hz, more than 11520000", false },
        { "a data chunk past the file's end", withData (hundred, 4000), "its data claims 1000 frames but the file holds 100" },
        { "a data chunk of 4 GB", withData (hundred, 0xfffffff0LL), "its data claims 1073741820 frames but the file holds 100" },
        { "a second format chunk widens the frame after the data", withChunk (hundred, false, second), "its data claims 100 frames but the file holds 53" },
        { "a bext chunk past the file's end", withChunk (hundred, true, WavImage::chunk ("bext", juce::MemoryBlock (8), 0xfffffff0LL)), "its \"bext\" chunk runs past the end of the file" },
        { "a LIST chunk past the file's end", withChunk (hundred, false, WavImage::chunk ("LIST", juce::MemoryBlock ("adtl", 4), 4000)), "its \"LIST\" chunk runs past the end of the file" },
        { "12-bit samples", riff ({ format (1, 2, 44100, 44100 * 3, 12), WavImage::chunk ("data", juce::MemoryBlock (30)) }), "12-bit integer samples" },
        { "24-bit float samples", riff ({ format (3, 2, 44100, 44100 * 6, 24), WavImage::chunk ("data", juce::MemoryBlock (60)) }), "24-bit float samples" },
        { "a byte rate the reader divides out of range", riff ({ format (1, 2, -1, std::numeric_limits<int>::min(), -1), WavImage::chunk ("data", juce::MemoryBlock (60)) }), "not a WAV file" },
        { "Ogg Vorbis in a WAV", riff ({ format (0x6750, 2, 44100, 44100 * 4, 16), WavImage::chunk ("data", juce::MemoryBlock (60)) }), "compressed audio data" },
        { "no data chunk", riff ({ format (1, 2, 44100, 44100 * 4, 16) }), "no audio data" },
        { "a sample that is not a number", notANumber, "samples that are not finite numbers" },
        { "not a WAV", juce::MemoryBlock ("RIFX????WAVE", 12), "not a WAV file" },
    };

    for (const auto& c : cases)
    {
        const auto file = write (dir.get(), juce::String (c.what).replaceCharacters (" ,'", "___") + ".wav", c.bytes);
        error.clear();
        EXPECT_FALSE (reverb.loadUserIR (file, error)) << c.what;
        EXPECT_TRUE (error.contains (c.reason)) << c.what << ": " << error;
        EXPECT_TRUE (error.endsWith (file.getFullPathName())) << c.what << ": " << error;
        EXPECT_EQ (reverb.getIR (ZnReverbV1::userType), kept) << c.what;
        EXPECT_EQ (kept->name, good.getFullPathName()) << c.what;
        EXPECT_EQ (reverb.userIRPath, good.getFullPathName()) << c.what;

        // The same bytes from memory: an empty response, never read past the header.
        ZnIRData fromMemory ((const char*) c.bytes.getData(), (int) c.bytes.getSize(), 10);
        EXPECT_EQ (fromMemory.isEmpty(), c.byHeader) << c.what;
    }
}

TEST (WavLayout, AFrameAsWideAsTheReadersStepLoads)
{
    ScopedTempDir dir;
    ZnReverbV1 reverb (ZnReverbV1::EngineStart::onRelease);
    struct Case
    {
        int channels, bits;
        bool isFloat;
    };
    for (const auto& c : { Case { 2880, 16, false }, Case { 1920, 24, false }, Case { 1440, 32, false }, Case { 1440, 32, true } })
    {
        const auto file = image (c.channels, c.bits, c.isFloat, 3).writeTo (dir.get().getChildFile (juce::String (c.channels) + ".wav"));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        juce::MemoryInputStream stream (bytes, false);
        const auto layout = ZnWavLayout::walk (stream);
        EXPECT_EQ (layout.bytesPerFrame, ZnWavLayout::maxFrameBytes) << c.channels;
        EXPECT_EQ (layout.refusal, juce::String()) << c.channels;
        EXPECT_EQ (stream.getPosition(), 0) << c.channels;

        juce::String error;
        ASSERT_TRUE (reverb.loadUserIR (file, error)) << c.channels << ": " << error;
        const auto* ir = reverb.getIR (ZnReverbV1::userType);
        ASSERT_EQ (ir->getLength(), 3);
        EXPECT_EQ (ir->rawIR.getSample (1, ir->preDelaySpace + 2), WavImage::valueAt (2, 1));
    }
}
