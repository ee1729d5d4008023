#include "dsp/ZnIRData.h"
#include "dsp/ZnReverbV1.h"
#include "dsp/ZnWavLayout.h"
#include "tests/TestSupport.h"
#include "tests/WavImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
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

/** A WAV image of the given format and data, any format tag and sub-format: tag 0xfffe takes
    subFormat (16 bytes as they lie in the file). The block align is the frame's unless given. */
juce::MemoryBlock wavOf (int tag, int channels, int rate, int bits, const juce::MemoryBlock& data, const juce::uint8* subFormat = nullptr,
                         int blockAlign = -1)
{
    const int frameBytes = channels * bits / 8;
    juce::MemoryOutputStream fmt;
    fmt << WavImage::formatFields (tag, channels, rate, rate * frameBytes, blockAlign >= 0 ? blockAlign : frameBytes, bits);
    if (tag == 0xfffe)
    {
        fmt.writeShort (22);
        fmt.writeShort ((short) bits);
        fmt.writeInt (0);
        fmt.write (subFormat, 16);
    }
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body << WavImage::chunk ("fmt ", fmt.getMemoryBlock()) << WavImage::chunk ("data", data);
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
        int container = 0; // bytes, the valid bits high (plain: only the block align says so); 0: bits / 8
    };
    int loaded = 0;
    for (const int channels : { 1, 2, 5 })
        for (const Kind kind : { Kind { 16, false }, Kind { 24, false }, Kind { 32, false }, Kind { 32, true }, Kind { 24, false, 4 },
                                 Kind { 20, false, 3 }, Kind { 12, false, 2 } })
            for (const bool extensible : { false, true })
                for (const juce::int64 rate : { 44100, 48000, 96000, 192000 })
                {
                    auto w = image (channels, kind.bits, kind.isFloat, 40);
                    w.extensible = extensible;
                    w.container = kind.container;
                    w.rate = rate;
                    const auto name = juce::String (channels) + "ch-" + juce::String (kind.bits) + (kind.isFloat ? "f" : "i")
                                    + (kind.container != 0 ? "in" + juce::String (kind.container) : juce::String())
                                    + (extensible ? "-ext-" : "-") + juce::String (rate) + ".wav";
                    const auto file = w.writeTo (dir.get().getChildFile (name));
                    juce::String error;
                    ASSERT_TRUE (reverb.loadUserIR (file, error)) << name << ": " << error;
                    const auto bytes = w.bytes();
                    const ZnIRData fromMemory ((const char*) bytes.getData(), (int) bytes.getSize(), 10);
                    for (const auto* ir : { reverb.getIR (ZnReverbV1::userType), &fromMemory })
                    {
                        ASSERT_EQ (ir->getLength(), 40) << name;
                        EXPECT_EQ (ir->sampleRate, (float) rate) << name;
                        for (int f = 0; f < 40; ++f)
                            for (int c = 0; c < 2; ++c)
                                ASSERT_EQ (ir->rawIR.getSample (c, ir->preDelaySpace + f), WavImage::valueAt (f, std::min (c, channels - 1)))
                                    << name << " frame " << f << " channel " << c;
                    }
                    ++loaded;
                }
    EXPECT_EQ (loaded, 168);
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
    auto wideFrame = [] (int channels, int bits, bool isFloat = false, int container = 0)
    {
        // Holding one whole frame, so that nothing but the frame's width stops the reader.
        auto w = image (channels, bits, isFloat, 1);
        w.container = container;
        return w.bytes();
    };
    auto oneHertz = image (2, 16, false, 2000);
    oneHertz.rate = 1;
    auto hundred = image (2, 16, false, 100);
    const auto second = format (1, 2, 44100, 44100 * 8, 32);
    // The first bytes of a sound format chunk: 2 channels of 16 bits, plain or extensible.
    const auto cutFormat = [] (bool extensible, size_t size)
    {
        auto w = image (2, 16);
        w.extensible = extensible;
        auto fields = w.formatBody();
        fields.setSize (size);
        return fields;
    };
    const auto withFormat = [] (const juce::MemoryBlock& fields) { return riff ({ WavImage::chunk ("fmt ", fields), WavImage::chunk ("data", juce::MemoryBlock (64)) }); };
    const auto holding = [] (int tag, int bits) { return wavOf (tag, 2, 8000, bits, juce::MemoryBlock (64)); };
    const auto extensibleHolding = [] (std::array<juce::uint8, 16> sub) { return wavOf (0xfffe, 2, 8000, 16, juce::MemoryBlock (64), sub.data()); };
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
        // Containers wider than the sample, given by the block align, widen the frame past the bound.
        { "1,441 channels of 24 bits in 4 bytes", wideFrame (1441, 24, false, 4), "a frame of 5764 bytes (1441 channels of 24 bits in 4 bytes), wider than the 5760" },
        { "1,441 channels of 16 bits in 4 bytes", wideFrame (1441, 16, false, 4), "a frame of 5764 bytes (1441 channels of 16 bits in 4 bytes)" },
        { "2,881 channels of 8 bits in 2 bytes", wideFrame (2881, 8, false, 2), "a frame of 5762 bytes (2881 channels of 8 bits in 2 bytes)" },
        { "1,921 channels of 20 bits in 3 bytes", wideFrame (1921, 20, false, 3), "a frame of 5763 bytes (1921 channels of 20 bits in 3 bytes)" },
        { "2,881 channels of 12 bits in 2 bytes", wideFrame (2881, 12, false, 2), "a frame of 5762 bytes (2881 channels of 12 bits in 2 bytes)" },
        { "a rate of 1 Hz", oneHertz.bytes(), "2000 frames at 1 Hz, 96000000 at 48000 Hz, more than 11520000", false },
        { "a data chunk past the file's end", withData (hundred, 4000), "its data claims 1000 frames but the file holds 100" },
        { "a data chunk of 4 GB", withData (hundred, 0xfffffff0LL), "its data claims 1073741820 frames but the file holds 100" },
        { "a data chunk of 2 GB", withData (hundred, 0x7fffffffLL), "its data claims 536870911 frames but the file holds 100" },
        { "a data chunk of no bytes before its samples", withData (hundred, 0), "no audio data" },
        { "65,535 channels", wideFrame (65535, 16), "a frame of 131070 bytes (65535 channels of 16 bits)" },
        { "A-law samples", holding (6, 8), "(A-law samples)" },
        { "mu-law samples", holding (7, 8), "(\xc2\xb5-law samples)" },
        { "Microsoft ADPCM", holding (2, 4), "(ADPCM audio)" },
        { "IMA ADPCM", holding (0x11, 4), "(ADPCM audio)" },
        { "MP3", holding (0x55, 0), "(MP3 audio)" },
        { "an unknown format tag", holding (0x1234, 16), "(audio of format tag 0x1234)" },
        { "64-bit float samples", holding (3, 64), "(64-bit float samples)" },
        { "64-bit integer samples", holding (1, 64), "(64-bit integer samples)" },
        { "extensible A-law", extensibleHolding ({ 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 }), "(A-law samples)" },
        { "an unknown extensible sub-format", extensibleHolding ({ 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10 }),
          "(an unknown extensible sub-format (04030201-0605-0807-090a-0b0c0d0e0f10))" },
        { "a second format chunk widens the frame after the data", withChunk (hundred, false, second), "its data claims 100 frames but the file holds 53" },
        { "a format chunk of 14 bytes", withFormat (cutFormat (false, 14)), "a format chunk of 14 bytes, shorter than the 16 its fields need" },
        { "a format chunk of 1 byte", withFormat (cutFormat (false, 1)), "a format chunk of 1 byte, shorter than the 16 its fields need" },
        { "an extensible format chunk of 24 bytes", withFormat (cutFormat (true, 24)), "a format chunk of 24 bytes, shorter than the 40 its fields need" },
        { "a format chunk past the file's end", withChunk (hundred, false, WavImage::chunk ("fmt ", cutFormat (false, 8), 16)), "its \"fmt \" chunk runs past the end of the file" },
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
        EXPECT_TRUE (error.contains (juce::CharPointer_UTF8 (c.reason))) << c.what << ": " << error;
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
        int container = 0;
    };
    for (const auto& c : { Case { 2880, 16, false }, Case { 1920, 24, false }, Case { 1440, 32, false }, Case { 1440, 32, true },
                           Case { 1440, 24, false, 4 } })
    {
        auto w = image (c.channels, c.bits, c.isFloat, 3);
        w.container = c.container;
        const auto file = w.writeTo (dir.get().getChildFile (juce::String (c.channels) + "-" + juce::String (c.bits) + ".wav"));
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

namespace
{
/** An empty sub-chunk of a LIST/adtl: its header alone (length 0). */
juce::MemoryBlock emptySubChunks (const char* id, int count)
{
    juce::MemoryOutputStream out;
    out.write ("adtl", 4);
    for (int i = 0; i < count; ++i)
        out << WavImage::chunk (id, {});
    return out.getMemoryBlock();
}

/** A text of count copies of text. */
juce::MemoryBlock repeated (const char* text, int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out.write (text, std::strlen (text));
    return out.getMemoryBlock();
}

/** size bytes of chunkNoise (odd sizes too), the same every run. */
juce::MemoryBlock chunkNoise (int size, int seed)
{
    juce::MemoryBlock b ((size_t) size);
    juce::Random random (seed);
    for (int i = 0; i < size; ++i)
        b[i] = (char) random.nextInt (256);
    return b;
}

/** A body starting with a count field of 0xffffffff (cue points, sample loops), then noise. */
juce::MemoryBlock hugeCount (int fieldOffset, int size)
{
    auto b = chunkNoise (size, fieldOffset);
    std::memset ((char*) b.getData() + fieldOffset, 0xff, 4);
    return b;
}
} // namespace

TEST (WavLayout, MetadataChunksAreSteppedOverUnread)
{
    // Each file is sound (format and data) and carries metadata chunks the framework's WAV reader
    // parses: it looped forever on the first, read the rest of the file for each empty label
    // (quadratic in the file's size), and overflowed its stack on the nested documents. Nothing
    // reads them now; each loads with its samples, or is refused by the walk with its reason.
    // An empty chunk is stepped over as any other (it once ended the walk before the format or
    // the data), an empty format or data chunk too (it was once read as the format from the bytes
    // after it, or taken as the data); of two that are not empty the later one counts. A data
    // length a streaming writer left unknown runs to the file's end.
    ScopedTempDir dir;
    ZnReverbV1 reverb (ZnReverbV1::EngineStart::onRelease);
    struct Case
    {
        const char* what;
        juce::MemoryBlock before, after;
        const char* reason = nullptr; // null: loads
        juce::MemoryBlock between {}; // chunks between the format and the data
        juce::int64 claimedData = -1, claimedRiff = -1; // length fields; -1: the bytes written
    };
    constexpr juce::int64 unknown = 0xffffffffLL; // as a writer streaming to a pipe leaves a length
    const auto chunk = [] (const char* id, const juce::MemoryBlock& body, juce::int64 claimed = -1) { return WavImage::chunk (id, body, claimed); };
    const Case cases[] {
        { "an odd LIST without its pad byte at the end", {}, chunk ("LIST", juce::MemoryBlock ("adtl\x01", 5)) },
        { "an odd JUNK without its pad byte at the end", {}, chunk ("JUNK", chunkNoise (7, 1)) },
        { "an odd iXML without its pad byte at the end", {}, chunk ("iXML", juce::MemoryBlock ("<a/>\n", 5)) },
        { "a LIST/adtl of 20,000 empty labels before the format", chunk ("LIST", emptySubChunks ("labl", 20000)), {} },
        { "a LIST/adtl of 20,000 empty notes after the data", {}, chunk ("LIST", emptySubChunks ("note", 20000)) },
        { "a LIST/adtl of 20,000 empty region texts", chunk ("LIST", emptySubChunks ("ltxt", 20000)), {} },
        { "a LIST/adtl whose label claims 4 GB", chunk ("LIST", juce::MemoryBlock ("adtllabl\xff\xff\xff\xff", 12)), {} },
        { "a LIST/INFO of noise", chunk ("LIST", [] { juce::MemoryBlock b ("INFO", 4); b.append (chunkNoise (302, 2).getData(), 302); return b; }()), {} },
        { "an iXML document nested 50,000 deep", chunk ("iXML", repeated ("<a>", 50000)), {} },
        { "an axml document nested 50,000 deep", {}, chunk ("axml", repeated ("<b x='1'>", 50000)) },
        { "a bext of noise", chunk ("bext", chunkNoise (604, 3)), {} },
        { "a smpl claiming 4 billion loops", chunk ("smpl", hugeCount (28, 36)), {} },
        { "a cue claiming 4 billion points", {}, chunk ("cue ", hugeCount (0, 4)) },
        { "an acid, inst and Trkn of noise", chunk ("acid", chunkNoise (6, 4)), [&chunk] { auto b = chunk ("inst", chunkNoise (3, 5)); b.append ("\0", 1); b.append (chunk ("Trkn", chunkNoise (40, 6)).getData(), 48); return b; }() },
        { "a LIST claiming two bytes past the end", {}, chunk ("LIST", juce::MemoryBlock ("adtl\x01", 5), 7), "its \"LIST\" chunk runs past the end of the file" },
        { "an iXML claiming past the end", {}, chunk ("iXML", repeated ("<a>", 100), 1000), "its \"iXML\" chunk runs past the end of the file" },
        { "an empty JUNK before the format", chunk ("JUNK", {}), {} },
        { "an empty format chunk between the format and the data", {}, {}, nullptr, chunk ("fmt ", {}) },
        { "an empty format chunk after the data", {}, chunk ("fmt ", {}) },
        { "an empty data chunk after the data", {}, chunk ("data", {}) },
        { "a mono 8-bit format chunk before the format", chunk ("fmt ", WavImage::formatFields (1, 1, 8000, 8000, 1, 8)), {} },
        { "a data chunk of noise before the data", {}, {}, nullptr, chunk ("data", chunkNoise (40, 7)) },
        { "an empty PAD and fact between the format and the data", {}, {}, nullptr, [&chunk] { auto b = chunk ("PAD ", {}); b.append (chunk ("fact", {}).getData(), 8); return b; }() },
        { "64 KB of zeros after the data inside the RIFF length", {}, juce::MemoryBlock (65536, true) },
        { "a stream's data and RIFF lengths unknown", {}, {}, nullptr, {}, unknown, unknown },
        { "a stream's data length unknown in a RIFF length that holds it", {}, {}, nullptr, {}, unknown },
        { "a stream's data length unknown and a part of a frame at the end", {}, juce::MemoryBlock ("\x01\x02\x03", 3), nullptr, {}, unknown, unknown },
    };

    for (const auto& c : cases)
    {
        auto w = image (2, 16, false, 400);
        w.before = c.before;
        w.between = c.between;
        w.after = c.after;
        w.claimedDataBytes = c.claimedData;
        w.claimedRiffBytes = c.claimedRiff;
        const auto bytes = w.bytes();
        const auto file = write (dir.get(), juce::String (c.what).replaceCharacters (" ,/'", "____") + ".wav", bytes);
        juce::String error;
        ZnIRData fromMemory ((const char*) bytes.getData(), (int) bytes.getSize(), 10);
        if (c.reason != nullptr)
        {
            EXPECT_FALSE (reverb.loadUserIR (file, error)) << c.what;
            EXPECT_TRUE (error.contains (c.reason)) << c.what << ": " << error;
            EXPECT_TRUE (fromMemory.isEmpty()) << c.what;
            continue;
        }
        ASSERT_TRUE (reverb.loadUserIR (file, error)) << c.what << ": " << error;
        const auto* ir = reverb.getIR (ZnReverbV1::userType);
        for (const auto* loaded : { ir, (const ZnIRData*) &fromMemory })
        {
            ASSERT_EQ (loaded->getLength(), 400) << c.what;
            for (int f = 0; f < 400; ++f)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (loaded->rawIR.getSample (ch, loaded->preDelaySpace + f), WavImage::valueAt (f, ch)) << c.what << " frame " << f;
        }
    }
}

namespace
{
/** frames x channels samples of kind (8/16/24/32-bit integers of every value, extremes first;
    32-bit floats finite and of every magnitude), little-endian. */
juce::MemoryBlock samplesOf (int bits, bool isFloat, int channels, int frames, int seed)
{
    juce::Random random (seed);
    juce::MemoryOutputStream out;
    for (int i = 0; i < frames * channels; ++i)
    {
        if (isFloat)
        {
            const float v = (float) ((random.nextDouble() * 2.0 - 1.0) * std::pow (2.0, random.nextInt (40) - 30));
            out.writeFloat (i < 4 ? std::array<float, 4> { 1.0f, -1.0f, 1.0e-40f, 0.0f }[(size_t) i] : v);
            continue;
        }
        // Integers: all ones, all zeros, the most negative and the most positive, then noise.
        const int bytes = bits / 8;
        for (int b = 0; b < bytes; ++b)
        {
            const bool top = b == bytes - 1;
            const int value = i == 0 ? 0xff : i == 1 ? 0 : i == 2 ? (top ? 0x80 : 0) : i == 3 ? (top ? 0x7f : 0xff) : random.nextInt (256);
            out.writeByte ((char) value);
        }
    }
    return out.getMemoryBlock();
}

/** The framework's WAV reader's samples of bytes (our own image) into 2 channels, as the reverb
    read them before it read its files itself. */
juce::AudioBuffer<float> frameworkSamples (const juce::MemoryBlock& bytes)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> out (2, (int) reader->lengthInSamples);
    const bool stereo = reader->numChannels >= 2;
    reader->read (&out, 0, out.getNumSamples(), 0, true, stereo);
    if (! stereo)
        out.copyFrom (1, 0, out, 0, 0, out.getNumSamples());
    return out;
}

constexpr juce::uint8 extensiblePcm[16] { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr juce::uint8 extensibleFloat[16] { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr juce::uint8 extensibleAmbisonic[16] { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
} // namespace

TEST (WavLayout, SamplesAreTheFrameworkReadersToTheBit)
{
    // Every sample kind, plain and extensible (the ambisonic integer form too), mono to six
    // channels, and data spanning several read steps with frames that straddle them: each sample
    // as the framework's WAV reader gives it (8-bit unsigned, integers scaled from 32 bits). A
    // plain form's block align of 0, or one that gives no container, is ignored as that reader
    // ignores every block align.
    struct Kind
    {
        int bits;
        bool isFloat;
    };
    int compared = 0;
    for (const Kind kind : { Kind { 8, false }, Kind { 16, false }, Kind { 24, false }, Kind { 32, false }, Kind { 32, true } })
        for (const int channels : { 1, 2, 3, 6 })
            for (const int form : { 0, 1, 2, 3, 4 }) // plain, extensible, extensible ambisonic, plain with a block align of 0, of 4 bytes a channel and 1
            {
                if (form == 2 && kind.isFloat)
                    continue;
                const bool extensible = form == 1 || form == 2;
                const int frameBytes = channels * kind.bits / 8;
                const int frames = 3 * ZnWavLayout::readStepBytes / frameBytes + 7;
                const auto data = samplesOf (kind.bits, kind.isFloat, channels, frames, compared);
                const auto* sub = ! extensible ? nullptr : (kind.isFloat ? extensibleFloat : (form == 1 ? extensiblePcm : extensibleAmbisonic));
                const int tag = extensible ? 0xfffe : (kind.isFloat ? 3 : 1);
                const int blockAlign = form == 3 ? 0 : form == 4 ? channels * 4 + 1 : -1;
                const auto bytes = wavOf (tag, channels, 96000, kind.bits, data, sub, blockAlign);
                const auto what = juce::String (channels) + " channels of " + juce::String (kind.bits) + (kind.isFloat ? "-bit float" : "-bit integers")
                                + " form " + juce::String (form);

                const auto expected = frameworkSamples (bytes);
                ASSERT_EQ (expected.getNumSamples(), frames) << what;
                ZnIRData ir ((const char*) bytes.getData(), (int) bytes.getSize(), 3);
                ASSERT_EQ (ir.getLength(), frames) << what;
                EXPECT_EQ (ir.sampleRate, 96000.0f) << what;
                for (int ch = 0; ch < 2; ++ch)
                    for (int f = 0; f < frames; ++f)
                    {
                        const float ours = ir.rawIR.getSample (ch, 3 + f), theirs = expected.getSample (ch, f);
                        ASSERT_EQ (std::memcmp (&ours, &theirs, sizeof (float)), 0) << what << " channel " << ch << " frame " << f << ": " << ours << " vs " << theirs;
                    }
                ++compared;
            }
    EXPECT_EQ (compared, 96);
}

TEST (WavLayout, AFrameWhoseWidthDisagreesWithItsSamplesIsRefused)
{
    // A sample size above 64 bits takes the frame's width from the byte rate and the sample size
    // from the frame: 19 bytes for 9 channels gives 16 bits, and 9 samples of 16 bits are not a
    // frame of 19 bytes. The same path with a width that agrees loads.
    const auto frame = [] (int channels, int bytesPerFrame)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        body << WavImage::chunk ("fmt ", WavImage::formatFields (1, channels, 44100, 44100 * bytesPerFrame, bytesPerFrame, 72))
             << WavImage::chunk ("data", samplesOf (8, false, bytesPerFrame, 10, 1));
        return WavImage::chunk ("RIFF", body.getMemoryBlock());
    };
    const auto disagreeing = frame (9, 19);
    juce::MemoryInputStream stream (disagreeing, false);
    EXPECT_EQ (ZnWavLayout::walk (stream).refusal, "a frame of 19 bytes that does not hold 9 channels of 16 bits");

    const auto agreeing = frame (2, 4);
    ZnIRData ir ((const char*) agreeing.getData(), (int) agreeing.getSize(), 0);
    const auto expected = frameworkSamples (agreeing);
    ASSERT_EQ (ir.getLength(), 10);
    ASSERT_EQ (expected.getNumSamples(), 10);
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ (ir.rawIR.getSample (1, f), expected.getSample (1, f)) << f;
}

TEST (WavLayout, AStreamThatLostItsDataIsRefusedAndTheResponseKept)
{
    // The layout walked on the whole file, the data then read from a copy cut short (a file
    // changed between the walk and the read).
    const auto bytes = image (2, 24, false, 30000).bytes();
    juce::MemoryInputStream whole (bytes, false);
    const auto layout = ZnWavLayout::walk (whole);
    ASSERT_EQ (layout.refusal, juce::String());
    ZnIRData ir (4);
    juce::String refusal;
    ASSERT_TRUE (ir.init (whole, layout, &refusal)) << refusal;

    juce::MemoryInputStream cut (bytes.getData(), bytes.getSize() - 1, false);
    EXPECT_FALSE (ir.init (cut, layout, &refusal));
    EXPECT_EQ (refusal, "its data could not be read");
    ASSERT_EQ (ir.getLength(), 30000);
    EXPECT_EQ (ir.rawIR.getSample (1, 4 + 29999), WavImage::valueAt (29999, 1));
}
