#pragma once

#include "riffbox/ZnRiff.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The riff file format: an XML element "Riff" stored as a ".briff" file of
    its own and as the "Riff" child of the plug-in state.

    Everything read is untrusted: counts are capped, every value is clamped
    to its range (measures 1..64, tempo 1..999, frets 0..22, velocities
    0..127, steps 0..2047, bend values 0..4 with positions 0..1 never
    decreasing, vibrato 0..100, duration 1..100), and an empty "Key" reads as
    no key (-1). Strum notes are neither written nor read.

    No locks; call from the message thread or the host's state thread, never
    from the audio thread (these allocate and touch files). */
class ZnRiffFile
{
public:
    static constexpr const char* rootTag = "Riff";
    static constexpr const char* fileExtension = ".briff";
    static constexpr int maxNotesPerList = 2048;
    static constexpr int maxStep = 64 * 32 - 1;
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;

    /** Builds the "Riff" element of a riff; the riff is not changed. */
    static std::unique_ptr<juce::XmlElement> createRiffXml (const ZnRiff& riff);

    /** Puts every list of the riff in ascending begin order (stable) and
        removes overlaps: of notes that begin on one step the first read
        stays, a note running into the next one ends one step before it.
        Every riff read from a file or a state goes through it. */
    static void orderNotes (ZnRiff& riff);

    /** Sets author, category, measures, time signature, quantize, tempo, key,
        type, chord and rating from the root attributes; nothing else. */
    static void loadRiffAttribute (const juce::XmlElement& element, ZnRiff& riff);

    /** Replaces the riff's metadata and notes by the element's content (the
        element's tag is not checked: the plug-in state passes its child).
        Folder and name stay; the riff is marked saved. The caller then
        re-initialises the riff player (ZnRiffbox::riffInital, retime). */
    static void loadRiffFromXml (const juce::XmlElement& element, ZnRiff& riff);

    /** The "Riff" child of the plug-in state: createRiffXml plus "Path"
        (the riff's folder) and "Name" (its name, "*" included). */
    static std::unique_ptr<juce::XmlElement> createStateRiffXml (const ZnRiff& riff);

    /** Restores the riff from the state's "Riff" child: folder and name from
        "Path" and "Name" (empty when missing), then loadRiffFromXml. The
        riff comes back saved. Folder and name are only used as a file path
        through riffFile, which refuses any that would leave the folder. */
    static void loadStateRiffXml (const juce::XmlElement& element, ZnRiff& riff);

    /** Reads riff file text whose root must be "Riff"; false (riff untouched)
        when it does not parse or the root is another element. */
    static bool loadRiffFromText (const juce::String& text, ZnRiff& riff);

    /** The file of a riff: folder + "/" + name without "*" + ".briff".
        Returns an invalid File when the folder is not an absolute path or
        contains "..", or the name is empty, "." / "..", or holds a path
        separator: such a riff never names a file outside its folder. */
    static juce::File riffFile (const ZnRiff& riff);

    /** Writes the riff's file through a temporary file in the same folder.
        Only after a successful write is the riff marked saved (name without
        "*"); on failure it stays unsaved, the old file is intact, and false
        is returned. */
    static bool saveRiff (ZnRiff& riff);

    /** current := given, then reads the file given names into current.
        Returns false, leaving current equal to given, when the file is
        missing, unsafe, too large, does not parse or is not a riff. */
    static bool loadRiff (ZnRiff& current, const ZnRiff& given);
};
