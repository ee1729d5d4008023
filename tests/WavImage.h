#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

/** WAV images built byte by byte for the tests of the impulse-response reader: any channel count,
    sample size and kind, plain or WAVE_FORMAT_EXTENSIBLE, and the damaged headers no writer makes
    (a data chunk claiming more than it holds, extra chunks before or after the data). */
struct WavImage
{
    int channels = 2;
    int bits = 16;
    bool isFloat = false;
    bool extensible = false;
    /** Bytes of each integer sample's container, its valid bits high; 0: bits / 8. */
    int container = 0;
    juce::int64 rate = 44100;
    int frames = 16;
    /** The data chunk's and the RIFF chunk's length fields; -1 gives the bytes written. */
    juce::int64 claimedDataBytes = -1, claimedRiffBytes = -1;
    /** Whole chunks (id, length, body) placed before the format chunk, between it and the data,
        and after the data. */
    juce::MemoryBlock before, between, after;

    /** The sample of frame f, channel c: a multiple of 1/64 in [-0.5, 0.5), exact at every size. */
    static float valueAt (int f, int c) { return (float) ((f * 7 + c * 13) % 64 - 32) / 64.0f; }

    /** A chunk as it lies in a file: id, little-endian length (claimed, or the body's), body. */
    static juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, juce::int64 claimed = -1)
    {
        juce::MemoryOutputStream out;
        out.write (id, 4);
        out.writeInt ((int) (juce::uint32) (claimed >= 0 ? claimed : (juce::int64) body.getSize()));
        out << body;
        return out.getMemoryBlock();
    }

    /** The 16 bytes of a plain format chunk's body, any field as given. */
    static juce::MemoryBlock formatFields (int format, int channels, int rate, int bytesPerSec, int blockAlign, int bits)
    {
        juce::MemoryOutputStream out;
        out.writeShort ((short) format);
        out.writeShort ((short) channels);
        out.writeInt (rate);
        out.writeInt (bytesPerSec);
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) bits);
        return out.getMemoryBlock();
    }

    int containerBytes() const { return container > 0 ? container : bits / 8; }

    juce::MemoryBlock formatBody() const
    {
        const int bytes = containerBytes();
        juce::MemoryOutputStream out;
        // The extensible form gives the container's size as the sample's, the plain form only in
        // its block align.
        out << formatFields (extensible ? 0xfffe : (isFloat ? 3 : 1), channels, (int) rate, (int) (rate * channels * bytes),
                             channels * bytes, extensible ? 8 * bytes : bits);
        if (extensible)
        {
            out.writeShort (22);
            out.writeShort ((short) bits); // the valid bits; the container's are in the plain fields
            out.writeInt (0); // no speaker positions
            const unsigned char guidTail[] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
            out.writeInt (isFloat ? 3 : 1);
            out.write (guidTail, sizeof (guidTail));
        }
        return out.getMemoryBlock();
    }

    juce::MemoryBlock dataBody() const
    {
        juce::MemoryOutputStream out;
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
            {
                const float v = valueAt (f, c);
                if (isFloat)
                    out.writeFloat (v);
                else
                {
                    const auto scaled = (juce::int64) (v * (float) (1LL << (bits - 1))) * (1LL << (8 * containerBytes() - bits));
                    for (int b = 0; b < containerBytes(); ++b)
                        out.writeByte ((char) ((scaled >> (8 * b)) & 0xff));
                }
            }
        return out.getMemoryBlock();
    }

    juce::MemoryBlock bytes() const
    {
        const auto data = dataBody();
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);
        body << before << chunk ("fmt ", formatBody()) << between << chunk ("data", data, claimedDataBytes) << after;
        return chunk ("RIFF", body.getMemoryBlock(), claimedRiffBytes);
    }

    juce::File writeTo (const juce::File& file) const
    {
        const auto b = bytes();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (b.getData(), b.getSize());
        return file;
    }

    /** The 60-byte file a fuzzer found: 23,297 channels of 16 bits (a frame of 46,594 bytes) and
        a data chunk that claims 0x80019000 bytes after a RIFF length of 0x1b6. */
    static juce::MemoryBlock wideFrameFuzzInput()
    {
        WavImage w;
        w.channels = 23297;
        w.frames = 0;
        w.claimedDataBytes = 0x80019000LL;
        auto b = w.bytes();
        juce::MemoryOutputStream out;
        out << b;
        for (int i = 0; i < 16; ++i)
            out.writeByte ((char) i);
        auto block = out.getMemoryBlock();
        const juce::uint32 riffLength = 0x1b6;
        std::memcpy ((char*) block.getData() + 4, &riffLength, 4);
        return block;
    }
};
