// The ".gpx" container: bit reader, decompression and sector walk, and the
// ".gp" archive, on hand-made bytes.
#include "TabTestSupport.h"

#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPXReader.h"

using namespace tabtest;

namespace
{
/** Writes bits most significant first; fields are given in the order read. */
struct BitWriter
{
    std::vector<uint8_t> bytes;
    int used = 8;

    BitWriter& bit (int b)
    {
        if (used == 8)
        {
            bytes.push_back (0);
            used = 0;
        }
        if (b)
            bytes.back() |= (uint8_t) (0x80 >> used);
        ++used;
        return *this;
    }
    BitWriter& msb (int value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit ((value >> i) & 1);
        return *this;
    }
    BitWriter& lsb (int value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit ((value >> i) & 1);
        return *this;
    }
    BitWriter& literals (std::initializer_list<int> values)
    {
        bit (0).lsb ((int) values.size(), 2);
        for (const int v : values)
            msb (v, 8);
        return *this;
    }
    BitWriter& reference (int wordSize, int offset, int length)
    {
        return bit (1).msb (wordSize, 4).lsb (offset, wordSize).lsb (length, wordSize);
    }
};

std::vector<uint8_t> decompressed (uint32_t length, const BitWriter& bits, std::string* error = nullptr)
{
    ByteWriter w;
    w.i32 ((int) length);
    w.bytes.insert (w.bytes.end(), bits.bytes.begin(), bits.bytes.end());
    ZnTabByteReader in (w.bytes.data(), w.bytes.size());
    ZnGPXReader reader (true);
    std::vector<uint8_t> buffer;
    const auto failure = thrown ([&] { reader.decompress (in, buffer); });
    if (error != nullptr)
        *error = failure;
    return buffer;
}

/** Sectors of a container: sector 0 unused, then entries and blocks. */
struct Sectors
{
    std::vector<uint8_t> data;

    explicit Sectors (int count) : data ((size_t) count * 4096, 0) {}

    void put32 (size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + (size_t) i] = (uint8_t) (v >> (8 * i));
    }
    void entry (int sector, const std::string& name, uint32_t size, std::initializer_list<uint32_t> blocks)
    {
        const size_t c = (size_t) sector * 4096;
        put32 (c, 2);
        std::copy (name.begin(), name.end(), data.begin() + (std::ptrdiff_t) (c + 4));
        put32 (c + 140, size);
        size_t at = c + 148;
        for (const auto b : blocks)
        {
            put32 (at, b);
            at += 4;
        }
    }
    void fill (int sector, uint8_t value)
    {
        std::fill_n (data.begin() + (std::ptrdiff_t) sector * 4096, 4096, value);
    }
};
} // namespace

TEST (GPXContainer, BitReaderOrders)
{
    BitWriter w;
    w.msb (0b1011, 4).lsb (0b0110, 4).msb (0xA5, 8);
    ZnTabByteReader in (w.bytes.data(), w.bytes.size());
    ZnGPXReader reader (true);
    EXPECT_EQ (reader.readBits (in, 4), 0b1011);
    EXPECT_EQ (reader.readBitsReversed (in, 4), 0b0110);
    EXPECT_EQ (reader.readByte (in), 0xA5);
    EXPECT_EQ (thrown ([&] { reader.readBit (in); }), "load tab failed");
}

TEST (GPXContainer, DecompressionItems)
{
    // Word size 0 takes 5 bits and adds nothing; a literal run of 0 takes 3.
    BitWriter a;
    a.literals ({ 'p', 'q', 'r' }).reference (0, 0, 0).literals ({}).reference (3, 3, 5);
    EXPECT_EQ (decompressed (100, a), (std::vector<uint8_t> { 'p', 'q', 'r', 'p', 'q', 'r' }));

    // Stops once the length is reached, between items.
    BitWriter b;
    b.literals ({ 1, 2, 3 }).literals ({ 4, 5, 6 });
    EXPECT_EQ (decompressed (2, b).size(), 3u);

    // A stream cut inside an item keeps what came before it.
    BitWriter c;
    c.literals ({ 1, 2 }).bit (0).lsb (3, 2).msb (7, 8);
    EXPECT_EQ (decompressed (100, c), (std::vector<uint8_t> { 1, 2 }));

    // A reference before the start of the data, and a bomb's length, are refused.
    std::string error;
    BitWriter d;
    d.literals ({ 1 }).reference (4, 2, 2);
    decompressed (100, d, &error);
    EXPECT_EQ (error, "load tab failed");
    decompressed ((uint32_t) ZnGPXReader::maxDataBytes + 1, b, &error);
    EXPECT_EQ (error, "load tab failed");

    // A few bytes may claim no more than they can unpack to: a floor for a
    // small file, else a multiple of its size.
    decompressed ((uint32_t) ZnGPIFReader::minUnpackedBytes + 1, b, &error);
    EXPECT_EQ (error, "load tab failed");
    EXPECT_EQ (decompressed ((uint32_t) ZnGPIFReader::minUnpackedBytes, b, &error).size(), 6u);
    EXPECT_EQ (error, "");
    EXPECT_EQ (ZnGPIFReader::maxUnpackedBytes (100000, ZnGPXReader::maxDataBytes), 100000 * ZnGPIFReader::maxCompressionRatio);
    EXPECT_EQ (ZnGPIFReader::maxUnpackedBytes (4 << 20, ZnGPXReader::maxDataBytes), ZnGPXReader::maxDataBytes);
}

TEST (GPXContainer, SectorWalk)
{
    ZnGPXReader reader (true);
    EXPECT_FALSE (reader.readUncompressedBuffer (std::vector<uint8_t> (4099, 0)));

    // An entry of 5000 bytes in blocks 3 and 4; the walk goes on at sector 5
    // and never looks at sector 2.
    Sectors s (7);
    s.entry (1, "score.gpif", 5000, { 3, 4 });
    s.entry (2, "score.gpif", 10, { 6 });
    s.fill (3, 'a');
    s.fill (4, 'b');
    s.entry (5, "misc.xml", 10, { 6 });
    ASSERT_TRUE (reader.readUncompressedBuffer (s.data));
    const auto& score = reader.getScore();
    ASSERT_EQ (score.size(), 5000u);
    EXPECT_EQ (score[4095], 'a');
    EXPECT_EQ (score[4096], 'b');

    // A later entry replaces an earlier one.
    s.entry (5, "score.gpif", 3, { 6 });
    s.fill (6, 'z');
    ASSERT_TRUE (reader.readUncompressedBuffer (s.data));
    EXPECT_EQ (reader.getScore(), (std::vector<uint8_t> { 'z', 'z', 'z' }));
}

TEST (GPXContainer, HostileSectorsEnd)
{
    ZnGPXReader reader (true);
    // A list jumping back to its own entry, or to sector 0, still moves on.
    Sectors loop (4);
    loop.entry (1, "other", 4096, { 1 });
    loop.entry (2, "score.gpif", 4, { 1, 0 });
    EXPECT_TRUE (reader.readUncompressedBuffer (loop.data));
    EXPECT_EQ (reader.getScore().size(), 4u);

    // A block past the data ends the list; the size is then not reached.
    Sectors far (3);
    far.entry (1, "score.gpif", 8192, { 2, 0xFFFFFFFFu, 2 });
    ASSERT_TRUE (reader.readUncompressedBuffer (far.data));
    EXPECT_EQ (reader.getScore().size(), 4096u);

    // An entry whose fields run past the end of the data is not read.
    std::vector<uint8_t> cut (4100, 0);
    cut[4096] = 2;
    EXPECT_FALSE (reader.readUncompressedBuffer (cut));

    // Every sector an entry whose list runs on through the rest of the data.
    Sectors overlap (64);
    for (size_t at = 4096; at < overlap.data.size(); at += 4)
        overlap.put32 (at, 2);
    EXPECT_EQ (thrown ([&] { reader.readUncompressedBuffer (overlap.data); }), "load tab failed");

    // A score claiming 4 GB whose list names one block again and again takes
    // no more bytes than the data holds.
    Sectors again (8);
    again.entry (1, "score.gpif", 0xFFFFFFFFu, {});
    for (size_t at = 4096 + 148; at < 7 * 4096; at += 4)
        again.put32 (at, 7);
    again.fill (7, 'a');
    ASSERT_TRUE (reader.readUncompressedBuffer (again.data));
    EXPECT_EQ (reader.getScore().size(), again.data.size());
}

TEST (GPXContainer, WholeContainers)
{
    ZnTabSong song;
    // Unknown magic, too short, a plain container without a score.
    for (const std::string text : { "", "BC", "ABCD0000", "BCFS" })
        EXPECT_EQ (thrown ([&] { ZnGPXReader::readSong (text.data(), text.size(), true, song); }), "load tab failed");

    // A small compressed container claiming far more than the cap.
    BitWriter bomb;
    for (int i = 0; i < 1000; ++i)
        bomb.reference (15, 1, 32767);
    ByteWriter w;
    w.u8 ('B').u8 ('C').u8 ('F').u8 ('Z').i32 (1 << 30);
    w.bytes.insert (w.bytes.end(), bomb.bytes.begin(), bomb.bytes.end());
    EXPECT_EQ (thrown ([&] { ZnGPXReader::readSong (w.bytes.data(), w.bytes.size(), true, song); }), "load tab failed");

    // A real container padded with zeros reads up to the size cap, and not
    // one byte past it.
    TAB_REQUIRE_DATA();
    auto padded = loadBytes ("bends.gpx");
    padded.resize (ZnGPXReader::maxFileBytes, 0);
    ZnTabSong atCap;
    EXPECT_EQ (thrown ([&] { ZnGPXReader::readSong (padded.data(), padded.size(), true, atCap); }), "");
    EXPECT_FALSE (atCap.tracks.empty());
    padded.push_back (0);
    ZnTabSong pastCap;
    EXPECT_EQ (thrown ([&] { ZnGPXReader::readSong (padded.data(), padded.size(), true, pastCap); }), "load tab failed");
}

TEST (GPArchive, EntryNames)
{
    for (const char* name : { "Content/score.gpif", "VERSION", "a/b..c" })
        EXPECT_TRUE (ZnGP7Reader::isSafeEntryName (name)) << name;
    for (const char* name : { "", "/etc/passwd", "\\x", "C:/x", "../x", "Content/../../x", "a\\..\\b" })
        EXPECT_FALSE (ZnGP7Reader::isSafeEntryName (name)) << name;
}

namespace
{
juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, std::string>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.data(), content.size(), true), 9, name,
                          juce::Time (2020, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
} // namespace

TEST (GPArchive, ScoreEntryReadInMemory)
{
    const std::string score = "<GPIF/>";
    auto zip = zipOf ({ { "VERSION", "7.0" }, { "Content/score.gpif", score } });
    const auto found = ZnGP7Reader::extractScore (zip.getData(), zip.getSize());
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (std::string (found->begin(), found->end()), score);

    for (const juce::String bad : { "../evil", "/abs/path", "Content/../../x" })
    {
        auto hostile = zipOf ({ { bad, "x" }, { "Content/score.gpif", score } });
        EXPECT_FALSE (ZnGP7Reader::extractScore (hostile.getData(), hostile.getSize()).has_value()) << bad;
    }
    auto missing = zipOf ({ { "content/score.gpif", score } });
    EXPECT_FALSE (ZnGP7Reader::extractScore (missing.getData(), missing.getSize()).has_value());
    EXPECT_FALSE (ZnGP7Reader::extractScore ("PK not a zip", 12).has_value());

    // An entry marked as a symbolic link in the directory.
    auto linked = zipOf ({ { "link", "Content/score.gpif" }, { "Content/score.gpif", score } });
    auto* bytes = static_cast<uint8_t*> (linked.getData());
    for (size_t i = 0; i + 46 < linked.getSize(); ++i)
        if (bytes[i] == 0x50 && bytes[i + 1] == 0x4b && bytes[i + 2] == 1 && bytes[i + 3] == 2)
        {
            bytes[i + 38 + 2] = 0xFF;
            bytes[i + 38 + 3] = 0xA1;    // file type 0xA: link
            break;
        }
    EXPECT_FALSE (ZnGP7Reader::extractScore (linked.getData(), linked.getSize()).has_value());

    // An oversized score, compressed small; a score past what its small
    // archive may unpack to, and one at that floor.
    auto huge = zipOf ({ { "Content/score.gpif", std::string (ZnGP7Reader::maxScoreBytes + 1, ' ') } });
    EXPECT_LT (huge.getSize(), 100000u);
    EXPECT_FALSE (ZnGP7Reader::extractScore (huge.getData(), huge.getSize()).has_value());
    auto packed = zipOf ({ { "Content/score.gpif", std::string (ZnGPIFReader::minUnpackedBytes + 1, ' ') } });
    EXPECT_LT (packed.getSize() * ZnGPIFReader::maxCompressionRatio, ZnGPIFReader::minUnpackedBytes);
    EXPECT_FALSE (ZnGP7Reader::extractScore (packed.getData(), packed.getSize()).has_value());
    auto atFloor = zipOf ({ { "Content/score.gpif", std::string (ZnGPIFReader::minUnpackedBytes, ' ') } });
    EXPECT_EQ (ZnGP7Reader::extractScore (atFloor.getData(), atFloor.getSize()).value_or (std::vector<uint8_t>()).size(),
               ZnGPIFReader::minUnpackedBytes);

    ZnTabSong song;
    EXPECT_EQ (thrown ([&] { ZnGP7Reader::readSong (zip.getData(), zip.getSize(), true, song); }), "load tab failed");
}

TEST (GPArchive, MalformedEntryNamesAreRefused)
{
    const std::string score = "<GPIF/>";
    auto zip = zipOf ({ { "abcd", "x" }, { "Content/score.gpif", score } });
    auto* bytes = static_cast<uint8_t*> (zip.getData());
    // Every copy of the name "abcd" (local header and directory) becomes a
    // lone lead byte of a four-byte sequence followed by "/..".
    for (size_t i = 0; i + 4 <= zip.getSize(); ++i)
        if (std::memcmp (bytes + i, "abcd", 4) == 0)
            std::memcpy (bytes + i, "\xf0/..", 4);
    EXPECT_FALSE (ZnGP7Reader::extractScore (zip.getData(), zip.getSize()).has_value());
}
