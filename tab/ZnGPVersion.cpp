/*
 * Turns the header of a file held in memory into a choice of reader and runs that reader. readSong
 * passes the header through detect and createReader, then places a byte reader just past the
 * header and lets the chosen reader fill the song. The matched text travels along as the reader's
 * version.
 */
#include "tab/ZnGPVersion.h"

#include "tab/ZnGP4Reader.h"
#include "tab/ZnGP5Reader.h"

ZnGPVersion ZnGPVersion::detect (const void* data, size_t size)
{
    ZnGPVersion result;
    if (data == nullptr || size < (size_t) headerBytes)
        return result;

    juce::String h = ZnTabByteReader::makeText (static_cast<const uint8_t*> (data), headerBytes);
    // Drops the length byte and whatever else precedes the first F. The search ignores case but
    // the tests below do not, so a text starting with a lower-case f matches nothing.
    const int f = h.indexOfIgnoreCase ("F");
    h = f >= 0 ? h.substring (f) : juce::String();
    if (h.isEmpty())
        return result;

    // The cuts keep their digit and drop what follows it; a digit that does not occur leaves the
    // whole text.
    const auto v0 = h.upToLastOccurrenceOf ("0", true, true);
    const auto v6 = h.upToLastOccurrenceOf ("6", true, true);
    const auto v4 = h.upToFirstOccurrenceOf ("4", true, true);
    const auto v3 = h.upToFirstOccurrenceOf ("3", true, true);
    const auto v5 = h.upToFirstOccurrenceOf ("5", true, true);

    auto pick = [&result] (Kind kind, const juce::String& text)
    {
        result.kind = kind;
        result.version = text;
        return result;
    };
    if (v0 == "FICHIER GUITAR PRO v3.00")
        return pick (Kind::gp3, v0);
    // Catches other minor versions: v3.01 gives a v0 ending in v3.0, which fails above, but v3
    // still ends at the 3.
    if (v3 == "FICHIER GUITAR PRO v3")
        return pick (Kind::gp3, v3);
    if (v0 == "FICHIER GUITAR PRO v4.00" || v0 == "FICHIER GUITAR PRO v4.0" || v0 == "FICHIER GUITAR PRO v4.00A")
        return pick (Kind::gp4, v0);
    if (v6 == "FICHIER GUITAR PRO v4.06" || v6 == "FICHIER GUITAR PRO L4.06" || v6 == "FICHIER GUITAR PRO v4.0")
        return pick (Kind::gp4, v6);
    if (v4 == "FICHIER GUITAR PRO v4")
        return pick (Kind::gp4, v4);
    if (v0 == "FICHIER GUITAR PRO v5.00" || v0 == "FICHIER GUITAR PRO v5.10")
        return pick (Kind::gp5, v0);
    if (v5 == "FICHIER GUITAR PRO v5")
        return pick (Kind::gp5, v5);
    return result;
}

std::unique_ptr<ZnGP3Reader> ZnGPVersion::createReader (bool fourString) const
{
    switch (kind)
    {
        case Kind::gp3: return std::make_unique<ZnGP3Reader> (version, fourString);
        case Kind::gp4: return std::make_unique<ZnGP4Reader> (version, fourString);
        case Kind::gp5: return std::make_unique<ZnGP5Reader> (version, fourString);
        case Kind::none: break;
    }
    return nullptr;
}

void ZnGPVersion::readSong (const void* data, size_t size, bool fourString, ZnTabSong& song)
{
    if (size > maxFileBytes)
        znTabLoadFailed();
    const auto header = detect (data, size);
    auto reader = header.createReader (fourString);
    if (reader == nullptr)
        znTabLoadFailed();
    ZnTabByteReader in (data, size);
    // Cannot fail here: a reader exists only if detect saw at least headerBytes bytes.
    in.seek ((size_t) headerBytes);
    reader->readSong (in, song);
}
