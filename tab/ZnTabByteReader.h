#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** Throws the text "load tab failed" (as a plain character string), the one
    failure of the tab readers; the loader catches it. */
[[noreturn]] void znTabLoadFailed();

/** A bounded little-endian reader over bytes held in memory. Every read
    checks what is left: reading past the end throws "load tab failed", so a
    truncated or hostile file can never read outside the buffer. Does not own
    the bytes; they must outlive the reader. Not thread-safe; no allocation
    except for the texts it makes. */
class ZnTabByteReader
{
public:
    ZnTabByteReader (const void* data, size_t size) noexcept
        : bytes (static_cast<const uint8_t*> (data)), total (data != nullptr ? size : 0) {}

    size_t getPosition() const noexcept { return pos; }
    size_t getRemaining() const noexcept { return total - pos; }
    bool isExhausted() const noexcept { return pos >= total; }

    /** Moves to an absolute position; past the end throws. */
    void seek (size_t position);

    int readU8();                  // 0..255
    int readS8();                  // -128..127
    int readU16();                 // little-endian, 0..65535
    int readI32();                 // little-endian, signed
    void skip (int64_t count);     // a negative count throws

    /** An int N, then N bytes made into a text (empty for N <= 0). N may not
        exceed the bytes left nor maxTextBytes. */
    juce::String readTextBlock();

    /** A fixed block of count bytes: its first byte is the text's length;
        the text is made of that byte and the bytes it counts (the leading
        character kept, as for text blocks); the rest is padding. */
    juce::String readFixedText (int count);

    /** Four bytes red, green, blue, ignored: 0xFF000000 | rgb. */
    int readColour();

    /** A count read by the caller, checked to be at most cap and small enough
        that minBytesEach bytes per item still fit in what is left; returns the
        count (negative counts come back as 0 when allowNegative, else throw). */
    int checkCount (int count, int cap, int minBytesEach, bool allowNegative = true) const;

    /** Text of size bytes as the framework's createStringFromData makes it
        (byte-order marks honoured), safe for any alignment of data. */
    static juce::String makeText (const uint8_t* data, int size);

    /** Longest text block accepted. */
    static constexpr int maxTextBytes = 1 << 16;

private:
    const uint8_t* take (size_t count);

    const uint8_t* bytes = nullptr;
    size_t total = 0;
    size_t pos = 0;
};
