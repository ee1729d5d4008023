#pragma once

#include <juce_core/juce_core.h>

/** The settings store: one XML property-list file per product and section,
    created by installation and only edited here.

    A file is parsed once for all its keys: the process keeps what it read
    of each file with the file's stamp (device, inode, size, modification and
    change times), and a read answers from it while the file on disk still
    has that stamp, so a change by another process or instance is seen at
    the next read. What a read parses of a file last changed within the
    file system's clock tick in which the read began is not kept, since a
    second change within that tick could keep the stamp. setKey parses the
    whole file and writes it to a temporary file renamed over it, so a
    reader finds the old file or the new one, never half of one or none,
    and the next read parses the new file. Writers in this process are
    serialised. Any thread but the audio thread.
*/
class ZnProperty
{
public:
    /** The value text stored under key; "FileNotFound" when the settings file
        does not exist as a file; "KeyNotFound" when it cannot be parsed, is
        larger than maxFileBytes, or the key is not in it. Keys are compared
        case-sensitively. */
    static juce::var readKey (const juce::String& section, const juce::String& product, const juce::String& key);

    /** Replaces the text of the first occurrence of key, or appends a "key"
        and a "string" element. Changes an existing, parsable settings file
        only: it never creates a file or a folder. A value equal to what a
        read answers leaves the file untouched. A file larger than
        maxFileBytes, or whose rewrite would be refused by a read (larger
        than maxFileBytes once indented by the writer), is left as it is and
        the refusal is reported on standard error, as is a failed write,
        which leaves the old file in place. */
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

    /** A larger settings file is refused (read as holding no key, never
        rewritten), and so is a write that would make it larger. The files
        the product writes hold about 45 keys, a dozen of them folder paths
        of at most 4096 bytes, which the writer escapes to at most 6 bytes a
        byte ("&quot;"): under 300 KB at worst, 2 KB as installed. */
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    /** How many times reads in this process have parsed a settings file
        (each a whole file, for all its keys); for tests and measurements. */
    static juce::int64 readParseCount() noexcept;

    static constexpr const char* fileNotFound = "FileNotFound";
    static constexpr const char* keyNotFound = "KeyNotFound";
};
