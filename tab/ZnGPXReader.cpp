/*
 * Unpacks a container into one flat byte buffer, finds the score document in it and hands that to
 * the score reader. readSong fixes the order: the magic selects decompress or copyPlain,
 * readUncompressedBuffer walks the sectors and keeps the score, and parseSong builds the song. The
 * bit reads share one bit position and current byte, so an item may start in the middle of a byte.
 */
#include "tab/ZnGPXReader.h"

#include "tab/ZnGPIFReader.h"

#include <algorithm>
#include <cstring>

namespace
{
// Puts the lowest byte first whatever the host's byte order. Nothing is checked here: the caller
// must make sure that at + 3 lies inside data.
uint32_t readU32At (const std::vector<uint8_t>& data, size_t at) noexcept
{
    return (uint32_t) data[at] | ((uint32_t) data[at + 1] << 8) | ((uint32_t) data[at + 2] << 16)
           | ((uint32_t) data[at + 3] << 24);
}

// Layout of an entry, counted from the start of its sector. The name ends at a zero byte or after
// maxNameBytes.
constexpr size_t nameOffset = 4;
constexpr size_t maxNameBytes = 127;
constexpr size_t sizeOffset = 140;
constexpr size_t blocksOffset = 148;
} // namespace

ZnGPXReader::ZnGPXReader (bool fourStringFlag) : fourString (fourStringFlag) {}

int ZnGPXReader::readBit (ZnTabByteReader& in)
{
    // A byte is fetched only when its first bit is needed, so running out of data throws at the
    // first missing bit.
    if (bitPosition >= 8)
    {
        currentByte = in.readU8();
        bitPosition = 0;
    }
    const int bit = (currentByte >> (7 - bitPosition)) & 1;
    ++bitPosition;
    return bit;
}

int ZnGPXReader::readBits (ZnTabByteReader& in, int count)
{
    int word = 0;
    for (int i = 0; i < count; ++i)
        word = (word << 1) | readBit (in);
    return word;
}

int ZnGPXReader::readBitsReversed (ZnTabByteReader& in, int count)
{
    int word = 0;
    // The bits 1, 1, 0 give 3 here, while readBits makes 6 of them.
    for (int i = 0; i < count; ++i)
        word |= readBit (in) << i;
    return word;
}

int ZnGPXReader::readByte (ZnTabByteReader& in)
{
    return readBits (in, 8);
}

void ZnGPXReader::decompress (ZnTabByteReader& in, std::vector<uint8_t>& buffer)
{
    // Read as unsigned, so a negative length becomes a huge one and fails the limit below.
    const auto length = (uint32_t) in.readI32();
    // A few bytes of back-references can claim thousands of bytes each; a
    // claimed length past what the file's size may unpack to is a bomb, not
    // a score.
    if (length > ZnGPIFReader::maxUnpackedBytes (in.getPosition() + in.getRemaining(), maxDataBytes))
        znTabLoadFailed();
    buffer.reserve (length);

    uint8_t literal[3];
    while (buffer.size() < length && ! in.isExhausted())
    {
        int offset = 0, count = 0, literals = 0;
        bool reference = false;
        // Only the reads sit inside the try. A bad back-reference further down throws the same
        // type and must reach the caller instead of passing for the end of the data.
        try
        {
            reference = readBit (in) == 1;
            if (reference)
            {
                // Offset and count share this width of 0 to 15 bits, so neither exceeds 32767. A
                // width of 0 leaves both at 0 and the item adds nothing.
                const int wordSize = readBits (in, 4);
                if (wordSize > 0)
                {
                    offset = readBitsReversed (in, wordSize);
                    count = readBitsReversed (in, wordSize);
                }
            }
            else
            {
                // Two bits give 0 to 3, which is why literal holds three bytes.
                literals = readBitsReversed (in, 2);
                for (int i = 0; i < literals; ++i)
                    literal[i] = (uint8_t) readByte (in);
            }
        }
        catch (const char*)
        {
            break;    // the data ended inside this item: keep what came before
        }

        if (reference)
        {
            const size_t produced = buffer.size();
            if ((size_t) offset > produced)
                znTabLoadFailed();
            const size_t from = produced - (size_t) offset;
            // Limiting the copy to offset keeps it within bytes produced before this item: offset
            // 3 with count 5 copies 3 bytes.
            const size_t copy = (size_t) std::min (count, offset);
            for (size_t i = 0; i < copy; ++i)
                buffer.push_back (buffer[from + i]);
        }
        else
        {
            buffer.insert (buffer.end(), literal, literal + literals);
        }
    }
}

void ZnGPXReader::copyPlain (ZnTabByteReader& in, std::vector<uint8_t>& buffer)
{
    const size_t count = in.getRemaining();
    if (count > maxDataBytes)
        znTabLoadFailed();
    buffer.reserve (buffer.size() + count);
    // In readSong no bits have been read before this, so each readByte starts on a byte boundary
    // and yields one whole byte of the file.
    while (! in.isExhausted())
        buffer.push_back ((uint8_t) readByte (in));
}

bool ZnGPXReader::readUncompressedBuffer (const std::vector<uint8_t>& buffer)
{
    score.clear();
    hasScore = false;
    const size_t n = buffer.size();
    // The walk starts at the second sector, and its first word must be readable.
    if (n < sectorBytes + 4)
        return false;

    // Block lists of entries in distinct sectors never overlap, so their
    // total length is bounded by the data; more reads mean lists that run
    // over each other.
    const size_t listBudget = n / 4 + 1024;
    size_t listReads = 0;

    size_t c = sectorBytes;
    for (;;)
    {
        if (readU32At (buffer, c) == 2)
        {
            // Also covers the name and size reads below, since both fields end before
            // blocksOffset.
            if (c + blocksOffset > n)
                break;
            size_t nameLength = 0;
            while (nameLength < maxNameBytes && buffer[c + nameOffset + nameLength] != 0)
                ++nameLength;
            const size_t size = readU32At (buffer, c + sizeOffset);
            const bool isScore = nameLength == 10 && std::memcmp (buffer.data() + c + nameOffset, "score.gpif", 10) == 0;

            // The blocks of a real entry are distinct sectors of the data, so
            // its bytes never outnumber the data's: a list naming one block
            // again and again copies no more than that.
            const size_t wanted = std::min (size, n);
            std::vector<uint8_t> file;
            size_t last = 0;
            for (size_t at = c + blocksOffset; at + 4 <= n; at += 4)
            {
                if (++listReads > listBudget)
                    znTabLoadFailed();
                // Held in 64 bits so that the product with sectorBytes cannot wrap where size_t
                // has 32.
                const uint64_t block = readU32At (buffer, at);
                if (block == 0 || block * sectorBytes >= n)
                    break;    // the list's end, or a block past the data ends it
                last = (size_t) block;
                const size_t from = last * sectorBytes;
                // The lists of other entries are followed too, without copying, because their last
                // block decides where the walk continues.
                if (isScore && file.size() < wanted)
                {
                    // A size of 5000 takes 4096 bytes from the first block and 904 from the
                    // second; a last sector cut short gives only what it has.
                    const size_t take = std::min ({ sectorBytes, wanted - file.size(), n - from });
                    file.insert (file.end(), buffer.begin() + (std::ptrdiff_t) from,
                                 buffer.begin() + (std::ptrdiff_t) (from + take));
                }
            }
            if (isScore)
            {
                score = std::move (file);
                hasScore = true;
            }
            // Always move forward: a list ending at or before its own entry
            // continues after the entry.
            if (last * sectorBytes > c)
                c = last * sectorBytes;
        }
        // Goes on only if four bytes can be read at the next sector: with n = 8196 the walk may
        // step from 4096 to 8192, with 8195 it stops.
        if (c + sectorBytes + 3 >= n)
            break;
        c += sectorBytes;
    }
    return hasScore;
}

void ZnGPXReader::parseSong (ZnTabSong& song)
{
    if (! hasScore)
        return;
    try
    {
        ZnGPIFReader reader (ZnGPIFReader::Dialect::gpx, fourString);
        reader.readSong (score.data(), score.size(), song);
    }
    catch (...)
    {
        // The score reader may have added tracks before it failed. Resetting the song lets the
        // track test in readSong refuse it instead of accepting part of a score.
        song = ZnTabSong();
    }
}

void ZnGPXReader::readSong (const void* data, size_t size, bool fourString, ZnTabSong& song)
{
    ZnTabByteReader in (data, size);
    if (in.getRemaining() < 4 || size > maxFileBytes)
        znTabLoadFailed();
    char magic[4];
    for (auto& m : magic)
        m = (char) in.readU8();

    ZnGPXReader reader (fourString);
    std::vector<uint8_t> buffer;
    if (std::memcmp (magic, "BCFZ", 4) == 0)
    {
        reader.decompress (in, buffer);
        // Removes four bytes so that sectors count from the same place as in the plain form, whose
        // magic is already consumed. A shorter result is emptied, and the sector walk then refuses
        // it.
        if (buffer.size() < 4)
            buffer.clear();
        else
            buffer.erase (buffer.begin(), buffer.begin() + 4);
    }
    else if (std::memcmp (magic, "BCFS", 4) == 0)
    {
        reader.copyPlain (in, buffer);
    }
    else
    {
        znTabLoadFailed();
    }

    if (! reader.readUncompressedBuffer (buffer))
        znTabLoadFailed();
    reader.parseSong (song);
    if (song.tracks.empty())
        znTabLoadFailed();
}
