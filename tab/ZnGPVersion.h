#pragma once

#include "tab/ZnGP3Reader.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Picks the binary Guitar Pro reader from the 31 header bytes of a file
    (the length byte of the version text, the text and its padding). The
    tests compare exactly and case-sensitively; the first that matches
    decides and its text becomes the reader's version. Any thread. */
struct ZnGPVersion
{
    enum class Kind { none, gp3, gp4, gp5 };

    static constexpr int headerBytes = 31;

    Kind kind = Kind::none;
    juce::String version;   // the matched text, given to the reader

    /** Tests the header at the start of data; none when fewer than 31 bytes. */
    static ZnGPVersion detect (const void* data, size_t size);

    /** A new reader for this version, or null for none. */
    std::unique_ptr<ZnGP3Reader> createReader (bool fourString) const;

    /** Reads a whole binary file held in memory into song with the reader its
        header picks. Throws "load tab failed" when the file is larger than
        maxFileBytes, no reader matches or the data is malformed; song is then
        half-built and must be discarded. */
    static void readSong (const void* data, size_t size, bool fourString, ZnTabSong& song);

    /** The largest binary file read: real ones take tens to hundreds of
        kilobytes (the fixtures' up to 26 KB). */
    static constexpr size_t maxFileBytes = 4 * 1024 * 1024;
};
