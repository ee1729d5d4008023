#pragma once

// States as a host restores them through the plug-in's VST3 wrapper: the
// plug-in's block, then what the wrapper appends (eight zero bytes, its
// section, the section's length, 64 bits little-endian, and its name).

#include <cstdint>
#include <string>
#include <vector>

namespace hoststate
{
using Bytes = std::vector<uint8_t>;

/** The wrapper's name for its section, which also ends every state it saves. */
inline const std::string wrapperName = "JUCEPrivateData";

inline Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

inline Bytes text (const std::string& s, bool withNul = false)
{
    Bytes b (s.begin(), s.end());
    if (withNul)
        b.push_back (0);
    return b;
}

inline Bytes le64 (uint64_t v)
{
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back ((uint8_t) (v >> (8 * i)));
    return b;
}

/** The framework's compressed integer: a byte count, then little-endian bytes. */
inline Bytes compressedInt (uint32_t v)
{
    Bytes b { 0 };
    for (; v != 0; v >>= 8)
        b.push_back ((uint8_t) v);
    b[0] = (uint8_t) (b.size() - 1);
    return b;
}

/** The section the wrapper writes: a tree named as the section holding one
    property, "Bypass", a boolean (marker 2 on, 3 off), and no children. */
inline Bytes bypassSection (bool on)
{
    return text (wrapperName, true) + compressedInt (1) + text ("Bypass", true) + compressedInt (1)
         + Bytes { (uint8_t) (on ? 2 : 3) } + compressedInt (0);
}

/** What the wrapper appends to a block, with the given length field. */
inline Bytes trailer (const Bytes& section, uint64_t length)
{
    return Bytes (8, 0) + section + le64 (length) + text (wrapperName);
}

inline Bytes trailer (const Bytes& section)
{
    return trailer (section, section.size());
}
} // namespace hoststate
