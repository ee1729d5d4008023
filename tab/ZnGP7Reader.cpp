/*
 * Takes the score document out of a ZIP archive in memory and hands it to ZnGPIFReader in its gp7
 * dialect. readSong runs extractScore and then parseSong. parseSong swallows every exception and
 * resets the song, so an empty track list is the failure signal that readSong turns back into a
 * load error.
 */
#include "tab/ZnGP7Reader.h"

#include "tab/ZnGPIFReader.h"
#include "tab/ZnTabByteReader.h"

#include <cstring>

ZnGP7Reader::ZnGP7Reader (bool fourStringFlag) : fourString (fourStringFlag) {}

void ZnGP7Reader::parseSong (const void* data, size_t size, ZnTabSong& song)
{
    try
    {
        ZnGPIFReader reader (ZnGPIFReader::Dialect::gp7, fourString);
        reader.readSong (data, size, song);
    }
    catch (...)
    {
        // Drops whatever was read before the failure, so that no half-filled song is left behind.
        song = ZnTabSong();
    }
}

bool ZnGP7Reader::isSafeEntryName (const juce::String& name)
{
    // Names come from the archive as raw bytes: checked byte by byte, and
    // refused unless they are well-formed UTF-8.
    const char* raw = name.toRawUTF8();
    const auto length = std::strlen (raw);
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (raw, (int) length))
        return false;
    if (raw[0] == '/' || raw[0] == '\\' || (length >= 2 && raw[1] == ':'))
        return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // Reaching length closes the last part as a separator would. In "a/../b" the part from 2
        // to 4 is two dots and is refused, while "..." is three long and passes.
        if (i == length || raw[i] == '/' || raw[i] == '\\')
        {
            if (i - partStart == 2 && raw[partStart] == '.' && raw[partStart + 1] == '.')
                return false;
            partStart = i + 1;
        }
    }
    return true;
}

std::optional<std::vector<uint8_t>> ZnGP7Reader::extractScore (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return std::nullopt;
    // The stream reads from data without copying it, so data must outlive the stream and the
    // archive.
    juce::MemoryInputStream stream (data, size, false);
    juce::ZipFile zip (stream);

    int index = -1;
    // The loop goes on after the score is found, because one bad entry anywhere refuses the
    // archive. The first matching entry wins.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename))
            return std::nullopt;
        if (index < 0 && std::strcmp (entry->filename.toRawUTF8(), scoreEntry) == 0)
            index = i;
    }
    const size_t limit = ZnGPIFReader::maxUnpackedBytes (size, maxScoreBytes);
    if (index < 0 || (size_t) zip.getEntry (index)->uncompressedSize > limit)
        return std::nullopt;

    std::unique_ptr<juce::InputStream> input (zip.createStreamForEntry (index));
    if (input == nullptr)
        return std::nullopt;
    // The directory's size may lie: read no more than the cap in any case.
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    for (;;)
    {
        const int got = input->read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            break;
        // Tested before the insert, so bytes never grows past the limit.
        if (bytes.size() + (size_t) got > limit)
            return std::nullopt;
        bytes.insert (bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void ZnGP7Reader::readSong (const void* data, size_t size, bool fourString, ZnTabSong& song)
{
    const auto score = extractScore (data, size);
    if (! score.has_value())
        znTabLoadFailed();
    ZnGP7Reader reader (fourString);
    reader.parseSong (score->data(), score->size(), song);
    if (song.tracks.empty())
        znTabLoadFailed();
}
