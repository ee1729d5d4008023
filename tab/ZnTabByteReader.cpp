/*
 * Reads numbers, texts and colours from a block of memory, with every read going through take. It
 * checks the bytes left before it moves, so pos never passes total and total - pos cannot wrap.
 */
#include "tab/ZnTabByteReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

void znTabLoadFailed()
{
    throw "load tab failed";
}

const uint8_t* ZnTabByteReader::take (size_t count)
{
    // Compares with what is left instead of adding count to pos, which could overflow for a huge
    // count.
    if (count > total - pos)
        znTabLoadFailed();
    const uint8_t* p = bytes + pos;
    pos += count;
    return p;
}

void ZnTabByteReader::seek (size_t position)
{
    if (position > total)
        znTabLoadFailed();
    pos = position;
}

int ZnTabByteReader::readU8()
{
    return *take (1);
}

int ZnTabByteReader::readS8()
{
    return (int) (int8_t) *take (1);
}

int ZnTabByteReader::readU16()
{
    const uint8_t* p = take (2);
    return p[0] | (p[1] << 8);
}

int ZnTabByteReader::readI32()
{
    const uint8_t* p = take (4);
    // Built from unsigned parts, because shifting a high byte into the sign bit of an int may
    // overflow.
    const uint32_t v = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    return (int32_t) v;
}

void ZnTabByteReader::skip (int64_t count)
{
    if (count < 0)
        znTabLoadFailed();
    take ((size_t) count);
}

juce::String ZnTabByteReader::makeText (const uint8_t* data, int size)
{
    // Bytes that start like a UTF-16 byte-order mark are decoded as 16-bit
    // units, which the framework reads in place; give it an aligned copy.
    if (size >= 2 && ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE)))
    {
        // Rounds up to whole units: 5 bytes need 3 units, and the spare byte stays zero.
        std::vector<uint16_t> aligned (((size_t) size + 1) / 2, 0);
        std::memcpy (aligned.data(), data, (size_t) size);
        return juce::String::createStringFromData (aligned.data(), size);
    }
    return juce::String::createStringFromData (data, size);
}

juce::String ZnTabByteReader::readTextBlock()
{
    const int n = readI32();
    if (n <= 0)
        return {};
    if (n > maxTextBytes)
        znTabLoadFailed();
    return makeText (take ((size_t) n), n);
}

juce::String ZnTabByteReader::readFixedText (int count)
{
    if (count < 0)
        znTabLoadFailed();
    const uint8_t* p = take ((size_t) count);
    // Must come before p[0] is read, as an empty block has no length byte.
    if (count == 0)
        return {};
    // The length byte and the text it counts; what follows in the block is
    // padding (often stale bytes) and is not part of the text.
    const int used = 1 + std::min ((int) p[0], count - 1);
    // In a block of 31, a length byte of 24 uses 25 bytes, while one of 200 is cut to the full 31.
    return makeText (p, used);
}

int ZnTabByteReader::readColour()
{
    const uint8_t* p = take (4);
    return (int) (0xFF000000u | ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | (uint32_t) p[2]);
}

int ZnTabByteReader::checkCount (int count, int cap, int minBytesEach, bool allowNegative) const
{
    if (count < 0)
    {
        if (! allowNegative)
            znTabLoadFailed();
        return 0;
    }
    if (count > cap)
        znTabLoadFailed();
    // Divides instead of multiplying so that a large count cannot overflow: 10 bytes left at 4
    // each allow a count of 2.
    if (minBytesEach > 0 && (size_t) count > getRemaining() / (size_t) minBytesEach)
        znTabLoadFailed();
    return count;
}
