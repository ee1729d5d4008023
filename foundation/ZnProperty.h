#pragma once

#include <juce_core/juce_core.h>

/** The settings store: one XML property-list file per product and section,
    created by installation and only edited here.

    Every call composes the file's path, reads and parses the whole file and,
    for setKey, writes it back through a temporary file that replaces it, so
    a reader never sees a half-written file. Writers in this process are
    serialised. Any thread but the audio thread.
*/
class ZnProperty
{
public:
    /** The value text stored under key; "FileNotFound" when the settings file
        does not exist as a file; "KeyNotFound" when it cannot be parsed or the
        key is not in it. Keys are compared case-sensitively. */
    static juce::var readKey (const juce::String& section, const juce::String& product, const juce::String& key);

    /** Replaces the text of the first occurrence of key, or appends a "key"
        and a "string" element. Changes an existing, parsable settings file
        only: it never creates a file or a folder. A failed write leaves the
        old file in place and is reported on standard error. */
    static void setKey (const juce::String& section, const juce::String& product,
                        const juce::String& key, const juce::String& value);

    /** The settings file of a product and section in the maker folder. An
        "_ext" product (compared without regard to case) shares the Configs
        folder of the product named before its first "_". */
    static juce::File settingsFile (const juce::String& makerFolder, const juce::String& section,
                                    const juce::String& product);

    /** The same operations on the settings files of a given maker folder. */
    static juce::var readKeyIn (const juce::String& makerFolder, const juce::String& section,
                                const juce::String& product, const juce::String& key);
    static void setKeyIn (const juce::String& makerFolder, const juce::String& section,
                          const juce::String& product, const juce::String& key, const juce::String& value);

    static constexpr const char* fileNotFound = "FileNotFound";
    static constexpr const char* keyNotFound = "KeyNotFound";
};
