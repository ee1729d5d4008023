#include "engine/ZnBase64Block.h"

#include <cstring>

namespace
{
int digitValue (char c)
{
    if (c == '.') return 0;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= 'a' && c <= 'z') return c - 'a' + 27;
    if (c >= '0' && c <= '9') return c - '0' + 53;
    if (c == '+') return 63;
    return 0;
}

bool isDigitChar (char c) { return c >= '+' && c <= 'z'; }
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

    const char* digits = dot + 1;
    const char* end = text + length;
    uint64_t numDigits = 0;
    for (const char* q = digits; q < end; ++q)
        if (isDigitChar (*q))
            ++numDigits;
    if (numDigits * 6 < count * 8)
        return Status::malformed;

    out.assign ((size_t) count, 0);
    uint64_t bit = 0;
    const uint64_t totalBits = count * 8;
    for (const char* q = digits; q < end && bit < totalBits; ++q)
    {
        if (! isDigitChar (*q))
            continue;
        const unsigned value = (unsigned) digitValue (*q);
        for (int b = 0; b < 6 && bit < totalBits; ++b, ++bit)
            if ((value >> b) & 1u)
                out[(size_t) (bit >> 3)] |= (uint8_t) (1u << (bit & 7));
    }
    return Status::ok;
}
