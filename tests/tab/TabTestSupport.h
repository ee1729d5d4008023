#pragma once

#include "TestSupport.h"
#include "tab/ZnGPVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tabtest
{
inline juce::File dataDir()
{
    return guitarProFixtures();
}

#define TAB_REQUIRE_DATA() REQUIRE_GUITAR_PRO_FIXTURES()

inline std::vector<uint8_t> loadBytes (const juce::String& name)
{
    juce::MemoryBlock block;
    dataDir().getChildFile (name).loadFileAsData (block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (p, p + block.getSize());
}

/** A GP5 file with its title replaced by an empty one, so that the file
    name names the song. */
inline std::vector<uint8_t> withoutTitle (std::vector<uint8_t> bytes)
{
    // After the 31-byte version: int32 block size, length byte, characters.
    const size_t at = 31;
    const int length = bytes[at + 4];
    bytes.erase (bytes.begin() + (long) at, bytes.begin() + (long) (at + 5 + (size_t) length));
    const uint8_t empty[] = { 1, 0, 0, 0, 0 };
    bytes.insert (bytes.begin() + (long) at, empty, empty + 5);
    return bytes;
}

/** Every binary Guitar Pro file of the fixture folder. */
inline juce::Array<juce::File> binaryFiles()
{
    juce::Array<juce::File> files;
    for (const auto* pattern : { "*.gp3", "*.gp4", "*.gp5" })
        files.addArray (dataDir().findChildFiles (juce::File::findFiles, false, pattern));
    files.sort();
    return files;
}

/** Reads bytes into a song; returns the failure text, empty on success. */
inline std::string readBytes (const std::vector<uint8_t>& bytes, ZnTabSong& song, bool fourString = true)
{
    try
    {
        ZnGPVersion::readSong (bytes.data(), bytes.size(), fourString, song);
    }
    catch (const char* text)
    {
        return text;
    }
    return {};
}

/** Little-endian writer for hand-made fixtures. */
struct ByteWriter
{
    std::vector<uint8_t> bytes;

    ByteWriter& u8 (int v) { bytes.push_back ((uint8_t) v); return *this; }
    ByteWriter& i16 (int v) { u8 (v & 0xFF); return u8 ((v >> 8) & 0xFF); }
    ByteWriter& i32 (int v)
    {
        for (int i = 0; i < 4; ++i)
            u8 ((int) (((uint32_t) v >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteWriter& zeros (int n) { bytes.insert (bytes.end(), (size_t) n, 0); return *this; }
    /** A Guitar Pro text block: int (length + 1), length byte, text. */
    ByteWriter& text (const std::string& s)
    {
        i32 ((int) s.size() + 1);
        u8 ((int) s.size());
        bytes.insert (bytes.end(), s.begin(), s.end());
        return *this;
    }
    /** A fixed block of size bytes: length byte, text, zero padding. */
    ByteWriter& fixed (const std::string& s, int size)
    {
        u8 ((int) s.size());
        bytes.insert (bytes.end(), s.begin(), s.end());
        return zeros (size - 1 - (int) s.size());
    }
    /** The 31-byte version header. */
    ByteWriter& header (const std::string& version) { return fixed (version, 31); }
    ByteWriter& append (const ByteWriter& other)
    {
        bytes.insert (bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
};

/** A reader over a writer's bytes. */
struct Bytes
{
    explicit Bytes (ByteWriter w) : data (std::move (w.bytes)), in (data.data(), data.size()) {}
    std::vector<uint8_t> data;
    ZnTabByteReader in;
};

/** Runs f and returns the text it throws, empty when it throws nothing. */
template <typename F>
std::string thrown (F&& f)
{
    try
    {
        f();
    }
    catch (const char* text)
    {
        return text;
    }
    return {};
}
} // namespace tabtest
