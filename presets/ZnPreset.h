#pragma once

#include "presets/PresetType.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The effect preset files (one effect's parameter range as "Parameter"
    elements under the kind's root: "Compressor", "Delay", "EQ", "Reverb")
    and the global preset file (the plug-in state plus Author, Category,
    Type and Rating) as data: their shapes, bounded reading and writing.
    Applying them to the parameter list is XRDPresetBinding's job.

    Files are written by the framework's XML writer in its default form
    (declaration, CR LF, lines wrapped at 60 columns) to a temporary file
    beside the target that is then renamed over it. Files are read with the
    untrusted-XML reader, bounded in size.

    Threads: any thread but the audio thread (files are read and written). */
class ZnPreset
{
public:
    /** One effect kind's file root and parameter ids (inclusive). */
    struct Range
    {
        const char* rootName;
        int first;
        int last;
    };

    /** The range of kinds 1..4; false for any other kind. */
    static bool rangeOf (PresetType kind, Range& range);

    /** Sets Author, Category (CATEGORIES at categoryIndex; "Rock" for an
        index outside the table) and Rating 0 on an effect preset's root. */
    static void setFXPresetAttributes (juce::XmlElement& root, const juce::String& author, int categoryIndex);

    /** Appends Author, Category, Type and Rating 0 to a plug-in state,
        making it a global preset. */
    static void setGlobalPresetAttributes (juce::XmlElement& state, const juce::String& author,
                                           const juce::String& category, const juce::String& type);

    /** The root of the effect preset at path for kind (1..4): null when the
        kind has no range, path is not a plain file (see isPlainFile), the
        file does not parse within maxFXPresetBytes or its root is not the
        kind's root (ignoring case). */
    static std::unique_ptr<juce::XmlElement> readFXPreset (const juce::String& path, PresetType kind);

    /** The root of the global preset at path: null when path is not
        absolute, the file cannot be read or parsed within
        maxGlobalPresetBytes, or its root is not exactly "XRD_STATE". */
    static std::unique_ptr<juce::XmlElement> readGlobalPreset (const juce::String& path);

    /** Writes document to path (absolute, no "." or ".." components, an
        existing folder) through a temporary file beside it. */
    static bool writeDocument (const juce::XmlElement& document, const juce::String& path);

    /** Whether path is absolute, holds no "." or ".." component and names
        a regular file (symbolic links followed). */
    static bool isPlainFile (const juce::String& path);

    /** The largest effect preset file read. The largest the product
        writes is an echo preset of about 4 KB, a reverb preset naming a
        user response adds its path (up to about 12 KB written as character
        references): the bound leaves room for long names and hand edits,
        while the framework's tree of a document of tiny elements at the
        bound stays within about 10 MB. */
    static constexpr juce::int64 maxFXPresetBytes = 256 * 1024;
    /** The largest global preset file read. Global presets are whole
        plug-in states: the largest the product writes holds the largest
        riff it writes (four full string lists with bend points and a full
        effects list, about 4.1 MB) beside about 25 KB of the rest. */
    static constexpr juce::int64 maxGlobalPresetBytes = 8 * 1024 * 1024;
};
