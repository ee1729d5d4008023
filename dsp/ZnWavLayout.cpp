#include "dsp/ZnWavLayout.h"

#include <climits>
#include <cstring>

namespace
{
int chunkName (const char* name) noexcept
{
    return (int) juce::ByteOrder::littleEndianInt (name);
}

/** The sub-formats of WAVE_FORMAT_EXTENSIBLE the reader takes, as its bytes lie in memory after
    its reads (little-endian): integer, float, and the ambisonic form of integer. */
constexpr uint8_t pcmSubFormat[16] { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr uint8_t floatSubFormat[16] { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr uint8_t ambisonicSubFormat[16] { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00 };

/** The header chunks whose contents the reader reads (and some of them allocates for at their
    claimed size). */
bool isReadChunk (int type)
{
    for (const auto* name : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "Trkn", "LIST", "acid" })
        if (type == chunkName (name))
            return true;
    return false;
}

juce::String fourCC (int type)
{
    char text[5] {};
    std::memcpy (text, &type, 4); // the bytes as they lie in the file
    for (auto& c : text)
        if (c != 0 && (c < 32 || c > 126))
            c = '?';
    return juce::String (text, 4);
}

/** The format chunk's fields, read as the reader reads them (the same reads and casts). */
struct FormatFields
{
    bool unreadable = false; // the reader would divide out of range
    bool compressed = false;
};

FormatFields readFormat (juce::InputStream& in, juce::uint32 length, ZnWavLayout& l)
{
    FormatFields f;
    const auto format = (unsigned short) in.readShort();
    l.numChannels = (unsigned int) in.readShort();
    l.sampleRate = in.readInt();
    const auto bytesPerSec = in.readInt();
    in.skipNextBytes (2);
    l.bitsPerSample = (unsigned int) (int) in.readShort();

    if (l.bitsPerSample > 64 && (int) l.sampleRate != 0)
    {
        if (bytesPerSec == INT_MIN && (int) l.sampleRate == -1)
        {
            f.unreadable = true;
            return f;
        }
        l.bytesPerFrame = bytesPerSec / (int) l.sampleRate;
        if (l.numChannels != 0)
            l.bitsPerSample = 8 * (unsigned int) l.bytesPerFrame / l.numChannels;
    }
    else
    {
        l.bytesPerFrame = (int) (l.numChannels * l.bitsPerSample / 8);
    }

    if (format == 3)
        l.floatData = true;
    else if (format == 0xfffe)
    {
        if (length < 40)
            l.bytesPerFrame = 0;
        else
        {
            in.skipNextBytes (4);
            in.readInt(); // the channel mask
            uint8_t sub[16] {};
            const auto data1 = (juce::uint32) in.readInt();
            const auto data2 = (juce::uint16) in.readShort();
            const auto data3 = (juce::uint16) in.readShort();
            std::memcpy (sub, &data1, 4);
            std::memcpy (sub + 4, &data2, 2);
            std::memcpy (sub + 6, &data3, 2);
            in.read (sub + 8, 8);
            if (std::memcmp (sub, floatSubFormat, 16) == 0)
                l.floatData = true;
            else if (std::memcmp (sub, pcmSubFormat, 16) != 0 && std::memcmp (sub, ambisonicSubFormat, 16) != 0)
                l.bytesPerFrame = 0;
        }
    }
    else if (format >= 0x674f && format <= 0x6771 && (format <= 0x6751 || format >= 0x676f))
        f.compressed = true; // Ogg Vorbis in a WAV: the reader hands the stream to another format
    else if (format != 1)
        l.bytesPerFrame = 0;
    return f;
}

ZnWavLayout refused (const juce::String& why)
{
    ZnWavLayout l;
    l.refusal = why;
    return l;
}
} // namespace

ZnWavLayout ZnWavLayout::walk (juce::InputStream& in)
{
    ZnWavLayout l;
    const auto total = in.getTotalLength();
    if (total <= 0 || ! in.setPosition (0))
        return refused ("not a WAV file");
    struct Rewind
    {
        juce::InputStream& s;
        ~Rewind() { s.setPosition (0); }
    } rewind { in };

    bool isRF64 = false;
    juce::uint64 end = 0;
    juce::int64 dataLength = 0;
    const auto first = in.readInt();
    if (first == chunkName ("RF64"))
    {
        in.skipNextBytes (4);
        isRF64 = true;
    }
    else if (first == chunkName ("RIFF"))
    {
        const auto len = (juce::uint64) (juce::uint32) in.readInt();
        end = len + (juce::uint64) in.getPosition();
    }
    else
        return refused ("not a WAV file");

    const auto startOfRIFFChunk = in.getPosition();
    if (in.readInt() == chunkName ("WAVE"))
    {
        if (isRF64 && in.readInt() == chunkName ("ds64"))
        {
            const auto length = (juce::uint32) in.readInt();
            if (length < 28)
                return refused ("not a WAV file");
            const auto chunkEnd = in.getPosition() + length + (length & 1);
            const auto len = (juce::uint64) in.readInt64();
            end = len + (juce::uint64) startOfRIFFChunk;
            dataLength = in.readInt64();
            in.setPosition (chunkEnd);
        }

        for (int chunks = 0; (juce::uint64) in.getPosition() < end && ! in.isExhausted(); ++chunks)
        {
            if (chunks == maxChunks)
                return refused ("more than " + juce::String (maxChunks) + " header chunks");
            const auto chunkType = in.readInt();
            const auto length = (juce::uint32) in.readInt();
            auto chunkEnd = in.getPosition() + length + (length & 1);

            if (chunkType == chunkName ("fmt "))
            {
                const auto fields = readFormat (in, length, l);
                if (fields.unreadable)
                    return refused ("not a WAV file");
                if (fields.compressed)
                    return refused ("compressed audio data");
            }
            else if (chunkType == chunkName ("data"))
            {
                if (isRF64)
                {
                    // Past the file's end it is refused below; the sum is kept from overflowing.
                    if (dataLength > total)
                        return refused ("its data claims " + juce::String (dataLength) + " bytes, more than the file holds");
                    if (dataLength > 0)
                        chunkEnd = in.getPosition() + dataLength + (dataLength & 1);
                }
                else
                    dataLength = length;
                l.dataStart = in.getPosition();
                l.frames = l.bytesPerFrame > 0 ? dataLength / l.bytesPerFrame : 0;
            }
            else if (isReadChunk (chunkType))
            {
                if (in.getPosition() + (juce::int64) length > total)
                    return refused ("its \"" + fourCC (chunkType) + "\" chunk runs past the end of the file");
            }
            else if (chunkEnd <= in.getPosition())
                break;

            in.setPosition (chunkEnd);
        }
    }

    // What the reader itself accepts.
    if (! (l.sampleRate > 0 && l.numChannels > 0 && l.bytesPerFrame > 0 && l.bitsPerSample <= 32))
        return refused ("not a WAV file");

    // What it can read: a sample size it converts, a frame its step holds, data the file holds.
    const auto bits = juce::String ((int) l.bitsPerSample);
    if (l.floatData ? l.bitsPerSample != 32 : (l.bitsPerSample % 8 != 0 || l.bitsPerSample == 0))
        l.refusal = bits + "-bit " + (l.floatData ? "float" : "integer") + " samples";
    else if (l.bytesPerFrame > maxFrameBytes)
        l.refusal = "a frame of " + juce::String (l.bytesPerFrame) + " bytes (" + juce::String (l.numChannels) + " channels of "
                  + bits + " bits), wider than the " + juce::String (maxFrameBytes) + " bytes the reader steps through";
    else if (l.frames <= 0)
        l.refusal = "no audio data";
    else if (const auto held = std::max ((juce::int64) 0, total - l.dataStart) / l.bytesPerFrame; l.frames > held)
        l.refusal = "its data claims " + juce::String (l.frames) + " frames but the file holds " + juce::String (held);
    return l;
}

std::unique_ptr<juce::AudioFormatReader> ZnWavLayout::openReader (std::unique_ptr<juce::InputStream> stream, juce::String& refusal)
{
    if (stream == nullptr)
    {
        refusal = "unreadable";
        return nullptr;
    }
    const auto layout = walk (*stream);
    if (layout.refusal.isNotEmpty())
    {
        refusal = layout.refusal;
        return nullptr;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || ! layout.matches (*reader))
    {
        refusal = "not a WAV file";
        return nullptr;
    }
    return reader;
}

bool ZnWavLayout::matches (const juce::AudioFormatReader& reader) const
{
    return reader.getFormatName() == "WAV file" && reader.numChannels == numChannels && reader.bitsPerSample == bitsPerSample
        && reader.usesFloatingPointData == floatData && reader.sampleRate == sampleRate && reader.lengthInSamples == frames;
}
