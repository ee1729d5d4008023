#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Decoder of the framework's memory-block base-64 text: the decimal byte
    count, a ".", then 6-bit digits (".", "A".."Z", "a".."z", "0".."9", "+"
    are 0..63) filling the block least significant bit first. Characters
    from "+" to "z" outside the alphabet count as 0; others are skipped.

    Reads from memory with bounds checks; any thread. */
struct ZnBase64Block
{
    enum class Status
    {
        ok,
        noDot,        // no "." in the text: an empty block
        malformed     // a byte count that is not a decimal number, or more
                      // bytes than the digits carry, or more than maxBytes
    };

    static Status decode (const char* text, size_t length, std::vector<uint8_t>& out, size_t maxBytes);
};
