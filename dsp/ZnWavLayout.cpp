#include "dsp/ZnWavLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

namespace
{
int chunkName (const char* name) noexcept
{
    return (int) juce::ByteOrder::littleEndianInt (name);
}

/** The sub-formats of WAVE_FORMAT_EXTENSIBLE taken, as their bytes lie in memory after the
    reads (little-endian): integer, float, and the ambisonic form of integer. */
constexpr uint8_t pcmSubFormat[16] { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr uint8_t floatSubFormat[16] { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr uint8_t ambisonicSubFormat[16] { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00 };

/** The metadata chunks the framework's WAV reader parses. Their contents are never read here, but
    one claiming more than the file holds marks a damaged file, refused as it always was. */
bool isMetadataChunk (int type)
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

/** What a format tag the walk does not read holds, for the refusal: the common codings by name. */
juce::String codingOfTag (unsigned int tag)
{
    switch (tag)
    {
        case 0x0002:
        case 0x0011: return "ADPCM audio";
        case 0x0006: return "A-law samples";
        case 0x0007: return juce::String (juce::CharPointer_UTF8 ("\xc2\xb5-law samples"));
        case 0x0050: return "MPEG audio";
        case 0x0055: return "MP3 audio";
        default: return "audio of format tag 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
    }
}

/** What an extensible sub-format the walk does not read holds: one of the plain tags in the
    standard form (the tag, then the tail the integer and float forms share), or a name of its own. */
juce::String codingOfSubFormat (const uint8_t (&sub)[16])
{
    if (std::memcmp (sub + 2, pcmSubFormat + 2, 14) == 0)
        return codingOfTag ((unsigned int) (sub[0] | (sub[1] << 8)));
    juce::String guid;
    for (int i = 0; i < 16; ++i)
    {
        // Printed as such a name is written: its first three fields are little-endian.
        static constexpr int order[16] { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
        guid << juce::String::toHexString ((int) sub[order[i]]).paddedLeft ('0', 2) << (i == 3 || i == 5 || i == 7 || i == 9 ? "-" : "");
    }
    return "an unknown extensible sub-format (" + guid + ")";
}

/** The bytes of a format chunk that hold the fields its format needs: the plain fields, and for
    the extensible form its sub-format after them. */
juce::uint32 formatFieldBytes (unsigned int format) noexcept
{
    return format == 0xfffe ? 40 : 16;
}

/** The format chunk's fields, read as the framework's reader reads them (the same reads and casts,
    but the counts unsigned), then the block align where it gives a wider container. The chunk
    holds length bytes, all inside the file: a field past its end is never read. */
struct FormatFields
{
    juce::String refusal; // a format the walk stops at
    juce::String coding; // what a format that is not read holds; empty when it is read
};

FormatFields readFormat (juce::InputStream& in, juce::uint32 length, ZnWavLayout& l)
{
    FormatFields f;
    const auto format = length >= 2 ? (unsigned int) (unsigned short) in.readShort() : 0u;
    if (const auto needed = formatFieldBytes (format); length < needed)
    {
        f.refusal = "a format chunk of " + juce::String (length) + (length == 1 ? " byte" : " bytes") + ", shorter than the "
                  + juce::String (needed) + " its fields need";
        return f;
    }
    l.numChannels = (unsigned short) in.readShort();
    l.sampleRate = in.readInt();
    const auto bytesPerSec = in.readInt();
    const auto blockAlign = (int) (unsigned short) in.readShort();
    l.bitsPerSample = (unsigned short) in.readShort();

    if (l.bitsPerSample > 64 && (int) l.sampleRate != 0)
    {
        if (bytesPerSec == INT_MIN && (int) l.sampleRate == -1)
        {
            f.refusal = "not a WAV file"; // the byte rate divided out of range
            return f;
        }
        l.bytesPerFrame = bytesPerSec / (int) l.sampleRate;
        if (l.numChannels != 0)
            l.bitsPerSample = 8 * (unsigned int) l.bytesPerFrame / l.numChannels;
        l.bytesPerSample = (int) (l.bitsPerSample / 8);
    }
    else
    {
        l.bytesPerFrame = (int) (l.numChannels * l.bitsPerSample / 8);
        l.bytesPerSample = (int) (l.bitsPerSample / 8);
        // Plain integers in containers wider than the sample (24 bits in 4 bytes), its valid bits
        // high: only the block align says so, and the frame it gives is the one the walk bounds.
        // Any other block align is ignored, as it always was.
        const auto channels = (int) l.numChannels;
        if (format == 1 && channels > 0 && l.bitsPerSample > 0 && blockAlign % channels == 0)
            if (const int container = blockAlign / channels; container <= 4 && container * 8 > (int) l.bitsPerSample)
            {
                l.bytesPerSample = container;
                l.bytesPerFrame = blockAlign;
            }
    }

    if (format == 3)
        l.floatData = true;
    else if (format == 0xfffe)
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
        {
            l.bytesPerFrame = 0;
            f.coding = codingOfSubFormat (sub);
        }
    }
    else if (format >= 0x674f && format <= 0x6771 && (format <= 0x6751 || format >= 0x676f))
        f.refusal = "compressed audio data"; // Ogg Vorbis in a WAV
    else if (format != 1)
    {
        l.bytesPerFrame = 0;
        f.coding = codingOfTag (format);
    }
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
    juce::String coding; // what the last format chunk holds when it is not read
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
            const bool isFormat = chunkType == chunkName ("fmt "), isData = chunkType == chunkName ("data");

            // The format chunk, whose fields are read, and a metadata chunk claiming more than the
            // file holds mark a damaged file. The pad byte is not counted: a file whose last chunk
            // is odd and lacks it is common, and nothing reads it.
            if ((isFormat || isMetadataChunk (chunkType)) && in.getPosition() + (juce::int64) length > total)
                return refused ("its \"" + fourCC (chunkType) + "\" chunk runs past the end of the file");

            // An empty format or data chunk holds nothing: it is stepped over as any empty chunk,
            // the one before it kept. (An RF64 file's data length is its ds64 chunk's, not this.)
            if (isFormat && length > 0)
            {
                const auto fields = readFormat (in, length, l);
                if (fields.refusal.isNotEmpty())
                    return refused (fields.refusal);
                coding = fields.coding;
            }
            else if (isData && (length > 0 || isRF64))
            {
                if (isRF64)
                {
                    // Past the file's end it is refused below; the sum is kept from overflowing.
                    if (dataLength > total)
                        return refused ("its data claims " + juce::String (dataLength) + " bytes, more than the file holds");
                    if (dataLength > 0)
                        chunkEnd = in.getPosition() + dataLength + (dataLength & 1);
                }
                else if (length == 0xffffffff)
                {
                    // A writer streaming to a pipe leaves it so, never knowing the length: the data
                    // runs to the end of the file. Any other length is the data's.
                    dataLength = std::max ((juce::int64) 0, total - in.getPosition());
                    chunkEnd = total;
                }
                else
                    dataLength = length;
                l.dataStart = in.getPosition();
                l.frames = l.bytesPerFrame > 0 ? dataLength / l.bytesPerFrame : 0;
            }
            else if (chunkType == 0 && length == 0)
                break; // zeros are no chunk: a writer's padding after its last chunk

            in.setPosition (chunkEnd);
        }
    }

    // A format at all, and one that is read.
    if (coding.isNotEmpty())
        return refused (coding);
    if (! (l.sampleRate > 0 && l.numChannels > 0 && l.bytesPerFrame > 0))
        return refused ("not a WAV file");

    // What can be read: a sample size converted, a frame of sane width, data the file holds.
    const auto bits = juce::String ((int) l.bitsPerSample);
    if (l.floatData ? l.bitsPerSample != 32
                    : (l.bitsPerSample == 0 || l.bitsPerSample > 8 * (unsigned int) l.bytesPerSample || l.bytesPerSample > 4))
        l.refusal = bits + "-bit " + (l.floatData ? "float" : "integer") + " samples";
    else if (l.bytesPerFrame > maxFrameBytes)
        l.refusal = "a frame of " + juce::String (l.bytesPerFrame) + " bytes (" + juce::String (l.numChannels) + " channels of " + bits + " bits"
                  + (8 * (unsigned int) l.bytesPerSample > l.bitsPerSample ? " in " + juce::String (l.bytesPerSample) + " bytes" : juce::String())
                  + "), wider than the " + juce::String (maxFrameBytes) + " bytes accepted";
    else if ((juce::int64) l.bytesPerFrame != (juce::int64) l.numChannels * l.bytesPerSample)
        // Only a sample size above 64 bits takes the frame from the byte rate.
        l.refusal = "a frame of " + juce::String (l.bytesPerFrame) + " bytes that does not hold " + juce::String (l.numChannels)
                  + " channels of " + bits + " bits";
    else if (l.frames <= 0)
        l.refusal = "no audio data";
    else if (const auto held = std::max ((juce::int64) 0, total - l.dataStart) / l.bytesPerFrame; l.frames > held)
        l.refusal = "its data claims " + juce::String (l.frames) + " frames but the file holds " + juce::String (held);
    return l;
}

namespace
{
/** Channel `channel` of n interleaved frames to floats, as the framework's WAV reader converts:
    floats copied; integers (8-bit unsigned, wider signed, all little-endian) to 32-bit integers,
    then scaled by 1 / (2^31 - 1) in float. scratch holds n integers. */
template <typename Format>
void convertChannel (const char* frames, int numChannels, int channel, int n, float* out, int* scratch)
{
    using namespace juce;
    using Source = AudioData::Pointer<Format, AudioData::LittleEndian, AudioData::Interleaved, AudioData::Const>;
    const Source source (frames + channel * Format::bytesPerSample, numChannels);
    if constexpr (std::is_same_v<Format, AudioData::Float32>)
    {
        AudioData::Pointer<AudioData::Float32, AudioData::NativeEndian, AudioData::NonInterleaved, AudioData::NonConst> (out).convertSamples (source, n);
    }
    else
    {
        AudioData::Pointer<AudioData::Int32, AudioData::NativeEndian, AudioData::NonInterleaved, AudioData::NonConst> (scratch).convertSamples (source, n);
        FloatVectorOperations::convertFixedToFloat (out, scratch, 1.0f / (float) 0x7fffffff, n);
    }
}

template <typename Format>
void convertFrames (const char* frames, int numChannels, int n, float* left, float* right, int* scratch)
{
    convertChannel<Format> (frames, numChannels, 0, n, left, scratch);
    convertChannel<Format> (frames, numChannels, numChannels > 1 ? 1 : 0, n, right, scratch);
}
} // namespace

bool ZnWavLayout::readFrames (juce::InputStream& in, float* left, float* right) const
{
    if (refusal.isNotEmpty() || frames <= 0 || bytesPerFrame <= 0 || left == nullptr || right == nullptr || ! in.setPosition (dataStart))
        return false;
    const int stepFrames = std::max (1, readStepBytes / bytesPerFrame);
    juce::HeapBlock<char> step ((size_t) stepFrames * (size_t) bytesPerFrame);
    juce::HeapBlock<int> scratch ((size_t) stepFrames);
    const auto convert = [this] (const char* data, int n, float* l, float* r, int* ints)
    {
        const int channels = (int) numChannels;
        switch (bytesPerSample)
        {
            case 1: convertFrames<juce::AudioData::UInt8> (data, channels, n, l, r, ints); break;
            case 2: convertFrames<juce::AudioData::Int16> (data, channels, n, l, r, ints); break;
            case 3: convertFrames<juce::AudioData::Int24> (data, channels, n, l, r, ints); break;
            default:
                if (floatData)
                    convertFrames<juce::AudioData::Float32> (data, channels, n, l, r, ints);
                else
                    convertFrames<juce::AudioData::Int32> (data, channels, n, l, r, ints);
        }
    };
    for (juce::int64 done = 0; done < frames;)
    {
        const int n = (int) std::min ((juce::int64) stepFrames, frames - done);
        const int bytes = n * bytesPerFrame;
        if (in.read (step.get(), bytes) != bytes)
            return false;
        convert (step.get(), n, left + done, right + done, scratch.get());
        done += n;
    }
    return true;
}
