// Hostile input: every fixture truncated, with bytes flipped and with huge
// counts written over it must either read, its tempos in range, or throw
// "load tab failed".
#include "TabTestSupport.h"

#include <random>

using namespace tabtest;

namespace
{
/** Every tempo a song read holds lies in the song's range. */
void expectTemposInRange (const ZnTabSong& song)
{
    auto inRange = [] (int tempo) { return tempo >= 0 && tempo <= ZnTabSong::maxTempo; };
    EXPECT_TRUE (inRange (song.tempo)) << song.tempo;
    for (const auto& header : song.measureHeaders)
        EXPECT_TRUE (inRange (header.tempo)) << header.tempo;
    for (const auto& track : song.tracks)
        for (const auto& measure : track.measures)
        {
            EXPECT_TRUE (inRange (measure.header.tempo)) << measure.header.tempo;
            for (const auto& beat : measure.beats)
                EXPECT_LE (beat.mixTableChange.tempo.value, ZnTabSong::maxTempo);
        }
}

/** Reads bytes; fails the test on anything but success or "load tab failed",
    or on a song read whose tempos leave their range. */
std::string readHostile (const std::vector<uint8_t>& bytes)
{
    ZnTabSong song;
    const auto error = readBytes (bytes, song);
    if (! error.empty())
    {
        EXPECT_EQ (error, "load tab failed");
    }
    else
    {
        expectTemposInRange (song);
    }
    return error;
}

/** Bytes a full read of the file consumes. */
size_t consumed (const std::vector<uint8_t>& bytes)
{
    const auto version = ZnGPVersion::detect (bytes.data(), bytes.size());
    auto reader = version.createReader (true);
    ZnTabByteReader in (bytes.data(), bytes.size());
    in.seek (ZnGPVersion::headerBytes);
    ZnTabSong song;
    reader->readSong (in, song);
    return in.getPosition();
}
} // namespace

TEST (GuitarProHostile, TruncatedFilesThrow)
{
    TAB_REQUIRE_DATA();
    for (const auto& file : binaryFiles())
    {
        SCOPED_TRACE (file.getFileName());
        const auto bytes = loadBytes (file.getFileName());
        const size_t used = consumed (bytes);
        const size_t step = std::max<size_t> (1, bytes.size() / 400);
        for (size_t cut = 0; cut < bytes.size(); cut += (cut < 256 ? 1 : step))
        {
            const std::vector<uint8_t> part (bytes.begin(), bytes.begin() + (std::ptrdiff_t) cut);
            const auto error = readHostile (part);
            // Only the trailing padding and a last line-break byte may go.
            if (cut + 1 < used)
            {
                EXPECT_EQ (error, "load tab failed") << "cut at " << cut;
            }
        }
    }
}

TEST (GuitarProHostile, FlippedBytesNeverCrash)
{
    TAB_REQUIRE_DATA();
    std::mt19937 random (1234);
    for (const auto& file : binaryFiles())
    {
        SCOPED_TRACE (file.getFileName());
        const auto bytes = loadBytes (file.getFileName());
        for (int round = 0; round < 150; ++round)
        {
            auto mutated = bytes;
            const int flips = 1 + (int) (random() % 8);
            for (int i = 0; i < flips; ++i)
            {
                // Keep the header so that the reader runs.
                const size_t at = 31 + random() % (mutated.size() - 31);
                mutated[at] ^= (uint8_t) (1u << (random() % 8));
            }
            readHostile (mutated);
        }
    }
}

TEST (GuitarProHostile, HugeCountsAndLengthsAreRefused)
{
    TAB_REQUIRE_DATA();
    const int32_t values[] = { 0x7FFFFFFF, (int32_t) 0x80000000, 0x01000000, 600, -2 };
    for (const auto& file : binaryFiles())
    {
        SCOPED_TRACE (file.getFileName());
        const auto bytes = loadBytes (file.getFileName());
        const size_t step = std::max<size_t> (1, bytes.size() / 150);
        for (size_t at = 31; at + 4 <= bytes.size(); at += (at < 160 ? 1 : step))
            for (const auto value : values)
            {
                auto mutated = bytes;
                for (int i = 0; i < 4; ++i)
                    mutated[at + (size_t) i] = (uint8_t) (((uint32_t) value >> (8 * i)) & 0xFF);
                readHostile (mutated);
            }
    }
}

TEST (GuitarProHostile, RandomBytesBehindEveryHeader)
{
    std::mt19937 random (99);
    for (const auto* version : { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v4.00", "FICHIER GUITAR PRO v4.06",
                                 "FICHIER GUITAR PRO v5.00", "FICHIER GUITAR PRO v5.10" })
        for (int round = 0; round < 300; ++round)
        {
            ByteWriter w;
            w.header (version);
            const int size = (int) (random() % 4000);
            for (int i = 0; i < size; ++i)
                w.u8 ((int) (random() % 4 == 0 ? random() % 256 : 0));
            readHostile (w.bytes);
        }
}
