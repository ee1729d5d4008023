#include "engine/ZnBase64Block.h"

#include <cstdint>
#include <cstring>

namespace
{
/** The value of every byte: 0..63 for a digit (a character from "+" to "z"
    outside the alphabet counts as 0), -1 for a character that is skipped. */
struct DigitTable
{
    int8_t value[256];

    constexpr DigitTable() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = (c >= '+' && c <= 'z') ? 0 : -1;
        value[(int) '.'] = 0;
        for (int c = 'A'; c <= 'Z'; ++c) value[c] = (int8_t) (c - 'A' + 1);
        for (int c = 'a'; c <= 'z'; ++c) value[c] = (int8_t) (c - 'a' + 27);
        for (int c = '0'; c <= '9'; ++c) value[c] = (int8_t) (c - '0' + 53);
        value[(int) '+'] = 63;
    }
};

constexpr DigitTable digits;
} // namespace

ZnBase64Block::Status ZnBase64Block::decode (const char* text, size_t length, std::vector<uint8_t>& out, size_t maxBytes)
{
    out.clear();
    const char* dot = static_cast<const char*> (std::memchr (text, '.', length));
    if (dot == nullptr)
        return Status::noDot;

    // The byte count: optional blanks, then decimal digits only.
    const char* p = text;
    while (p < dot && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    if (p == dot)
        return Status::malformed;
    uint64_t count = 0;
    for (; p < dot; ++p)
    {
        if (*p < '0' || *p > '9')
            return Status::malformed;
        count = count * 10 + (uint64_t) (*p - '0');
        if (count > maxBytes)
            return Status::malformed;
    }

    const auto* first = reinterpret_cast<const unsigned char*> (dot + 1);
    const auto* end = reinterpret_cast<const unsigned char*> (text + length);
    uint64_t numDigits = 0;
    for (const auto* q = first; q < end; ++q)
        numDigits += digits.value[*q] >= 0 ? 1 : 0;
    if (numDigits * 6 < count * 8)
        return Status::malformed;

    // Each digit adds its 6 bits above those already taken; every whole byte
    // goes out, lowest bits first. The digits carry every bit of the block,
    // so each byte is written.
    out.resize ((size_t) count);
    uint8_t* write = out.data();
    uint8_t* const last = write + count;
    uint32_t bits = 0;
    int numBits = 0;
    for (const auto* q = first; q < end && write < last; ++q)
    {
        const int value = digits.value[*q];
        if (value < 0)
            continue;
        bits |= (uint32_t) value << numBits;
        numBits += 6;
        if (numBits >= 8)
        {
            *write++ = (uint8_t) bits;
            bits >>= 8;
            numBits -= 8;
        }
    }
    return Status::ok;
}
