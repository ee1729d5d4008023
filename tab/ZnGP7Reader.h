#pragma once

#include "tab/ZnGPIFReader.h"
#include "tab/ZnTabSong.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** Reads a ".gp" file: a ZIP archive, held in memory, whose entry
    "Content/score.gpif" is the score document. The archive is never
    extracted to disk; an archive holding links, absolute names or ".." is
    refused, and the score entry is read with a size cap.

    One reader per load, on the loading thread; never on the audio thread. */
class ZnGP7Reader
{
public:
    /** fourString: the player's four-string flag (drops stroke directions). */
    explicit ZnGP7Reader (bool fourString);

    /** Parses score document bytes into song, a freshly constructed song.
        Raises nothing: an unreadable or refused document leaves song without
        tracks. */
    void parseSong (const void* data, size_t size, ZnTabSong& song);

    /** The bytes of the entry "Content/score.gpif" of a ZIP archive held in
        memory; nothing when the data is no archive, holds no such entry, holds
        an entry that is a link or whose name is absolute or has a ".." part,
        or when the entry is larger than maxScoreBytes or than the archive's
        bytes may unpack to (ZnGPIFReader::maxUnpackedBytes). */
    static std::optional<std::vector<uint8_t>> extractScore (const void* data, size_t size);

    /** The whole ".gp" load in memory. Throws "load tab failed" on any failure
        (no archive, no score, refused document, no tracks); song must then be
        discarded. */
    static void readSong (const void* data, size_t size, bool fourString, ZnTabSong& song);

    static constexpr const char* scoreEntry = "Content/score.gpif";
    static constexpr size_t maxScoreBytes = (size_t) ZnGPIFReader::maxDocumentBytes;

    /** True for a link-free relative entry name without ".." parts. */
    static bool isSafeEntryName (const juce::String& name);

private:
    bool fourString = false;
};
