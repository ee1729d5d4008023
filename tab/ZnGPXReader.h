#pragma once

#include "tab/ZnTabByteReader.h"
#include "tab/ZnTabSong.h"

#include <cstdint>
#include <vector>

/** Reads a ".gpx" container held in memory: after a 4-byte magic ("BCFZ"
    compressed, "BCFS" plain) it holds 4096-byte sectors of a small file
    system, of which only the score document "score.gpif" is used. The
    container is unpacked in memory; nothing is written to disk.

    One reader per load, on the loading thread; never on the audio thread.
    Decompression is capped at maxDataBytes. */
class ZnGPXReader
{
public:
    /** fourString: the player's four-string flag, passed to the score reader. */
    explicit ZnGPXReader (bool fourString);

    /** Bit reader over in: bits from the most significant down. Reading past
        the end throws "load tab failed". */
    int readBit (ZnTabByteReader& in);
    /** count bits, the first taken the most significant. */
    int readBits (ZnTabByteReader& in, int count);
    /** count bits, the first taken the least significant. */
    int readBitsReversed (ZnTabByteReader& in, int count);
    /** Eight bits, the first the most significant. */
    int readByte (ZnTabByteReader& in);

    /** BCFZ: reads the length L that follows the magic, then decompresses the
        bit stream into buffer until it holds L bytes or the data ends. L above
        what in's bytes may unpack to (ZnGPIFReader::maxUnpackedBytes, at most
        maxDataBytes), or a back-reference reaching before the data, throws
        "load tab failed". A stream that ends inside an item keeps what was
        produced before it. The caller removes the first 4 bytes. */
    void decompress (ZnTabByteReader& in, std::vector<uint8_t>& buffer);

    /** BCFS: copies every further byte into buffer (at most maxDataBytes,
        else throws "load tab failed"). */
    void copyPlain (ZnTabByteReader& in, std::vector<uint8_t>& buffer);

    /** The sector walk over the unpacked sectors: keeps the bytes of the last
        entry named "score.gpif", at most as many as the data holds. Returns
        true when one was found. Block lists whose total length exceeds what
        the data can hold throw "load tab failed". */
    bool readUncompressedBuffer (const std::vector<uint8_t>& buffer);

    /** The score document kept by readUncompressedBuffer. */
    const std::vector<uint8_t>& getScore() const noexcept { return score; }

    /** Parses the kept score into song, a freshly constructed song. Raises
        nothing: an unreadable or refused document leaves song without tracks. */
    void parseSong (ZnTabSong& song);

    /** The whole ".gpx" load in memory: magic, unpacking, sector walk and
        score. Throws "load tab failed" on any failure (a file larger than
        maxFileBytes, unknown magic, no score, refused document, no tracks);
        song must then be discarded. */
    static void readSong (const void* data, size_t size, bool fourString, ZnTabSong& song);

    static constexpr size_t sectorBytes = 4096;
    static constexpr size_t maxDataBytes = 32 * 1024 * 1024;
    /** The largest ".gpx" file read: real ones take tens to hundreds of
        kilobytes (the fixtures' up to 16 KB). */
    static constexpr size_t maxFileBytes = 4 * 1024 * 1024;

private:
    int bitPosition = 8;      // 8: no bit of the current byte left
    int currentByte = 0;
    bool fourString = false;
    std::vector<uint8_t> score;
    bool hasScore = false;
};
