#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

#include <limits>
#include <memory>
#include <optional>

/** Parses XML that came from outside (settings, presets, riffs, tuning
    files, databases, host state) without document type definitions or
    entities: a document whose document type (where the parser reads one:
    before the root) declares an entity or has an internal subset is
    refused, and nothing outside the text is ever opened; such text merely
    quoted (in a comment, an instruction, CDATA, a value or a literal) is
    not a declaration. The framework's parser reads a declaration inside a
    literal of the document type all the same (it takes a subset from the
    first "[" to the last "]", quotes or not, once it meets an entity it
    does not know): such a document is safe only because every reference to
    a named entity other than the five predefined ones (amp, quot, apos, lt,
    gt) is refused, so that no declared entity is ever expanded. A document
    is refused too where the parser would take time out of proportion to
    its length on it: a comment or processing instruction without an end
    where the parser reads one, attribute values whose growth costs more
    than znXmlValueAppendBytesPerByte and znXmlValueAppendAllowance allow,
    more than znMaxXmlDistinctNames distinct element and attribute
    names; and one where a comment or instruction is followed by text.
    Before each parse, the names that documents read before left in the
    framework's pool of names, and nothing uses any more, are let go: each
    new name would move them all.

    Returns nullptr on malformed or refused input. Any thread but the audio
    thread (it allocates). */
std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const juce::String& text);

/** Calls take (name, value) for each attribute of element in document order,
    duplicates included, and removes it: one pass over the framework's list,
    which reaches an attribute by index (or by name) by walking it from the
    start. Removing by name takes the first node of that name, the one just
    read, so duplicates keep their order. element ends without attributes. */
template <typename Take>
void znTakeAttributes (juce::XmlElement& element, Take&& take)
{
    for (;;)
    {
        const juce::String name = element.getAttributeName (0);   // a copy: the node goes below
        if (name.isEmpty())
            return;   // a parsed attribute always has a name
        take (name, element.getAttributeValue (0));
        element.removeAttribute (juce::Identifier (name));
    }
}

/** The same for a document's bytes as they arrived (a host's state block, a
    file read into memory), checked before any string is made of them: a NUL
    or any byte that is not part of well-formed UTF-8 (a stray continuation
    byte, an overlong form, a surrogate, a sequence cut short), wherever it
    stands, refuses the whole document, and so does nesting deeper than
    znMaxXmlNesting. Every reader below that reads more than a root's start
    tag comes through here. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const void* utf8, size_t numBytes);

/** The deepest nesting of elements a document may have (the root is level
    1). The framework's parser, an element's destructor and its conversions
    (copies, value trees, writing) recurse once per level: a document nested
    deeper is refused before the parser sees it, so that a reader on a thread
    with a small stack (a host's) stays within it: parsed, copied, made a
    value tree, written and freed, 800 levels fit a 256 KB stack. The
    deepest document the product writes nests 5 levels (a state holding a
    riff with bend points), a Guitar Pro score 9. */
inline constexpr int znMaxXmlNesting = 256;

/** What the framework's parser may spend growing attribute values, in bytes
    gone over, per byte of the document, and the allowance on top. Each piece
    of a value it appends (a character or entity reference, or the text before
    one or before the closing quote) first goes over the value so far to find
    its end and then copies it into a larger buffer: a value of E references
    costs about E times its length. The sum over the document's appends, of
    the value's length so far at each, may not pass
    znXmlValueAppendBytesPerByte times the document's length in bytes plus
    znXmlValueAppendAllowance. The framework writes every character outside
    ASCII as a reference, so a 4,096-byte name or path in Cyrillic counts
    about 4.2 MB, in Chinese about 2.8 MB: the allowance holds a state whose
    every name and path is that long. */
inline constexpr juce::uint64 znXmlValueAppendBytesPerByte = 1;
inline constexpr juce::uint64 znXmlValueAppendAllowance = 64 * 1024 * 1024;

/** The most distinct element and attribute names a document may hold: the
    framework keeps every name it reads in one sorted pool, and inserts each
    new one by moving every name after it. */
inline constexpr size_t znMaxXmlDistinctNames = 4096;

/** How deep the framework's parser would nest elements reading text (the
    root is level 1; text and CDATA children are not counted), found without
    recursion by walking the text as the parser does, so never less than the
    parser reaches, whatever the text holds. -1 when the parser would report
    an error on the text or never end, when a comment or processing
    instruction that the parser reads as one has no end (inside a start tag
    the parser would go on reading, looking for an end again from every
    later opening), when the document type declares entities or an internal
    subset, when the parser's work on attribute values or names passes the
    bounds above, or when the text is not well-formed UTF-8 (all refused by
    znParseUntrustedXml). 0 when it holds no element. The walk ends at the
    first element deeper than stopAbove, whose level it gives, so its time
    grows with the text's length alone. */
int znXmlNestingDepth (const juce::String& text, int stopAbove = std::numeric_limits<int>::max());

/** The root element's start tag alone (its name and attributes, without
    children) from the first bytes of a document, under the same checks over
    every byte given (the nesting bound aside: no child is parsed, so nothing
    recurses); the walk of znXmlNestingDepth goes up to the end of that start
    tag, so a head cut inside a comment after it is read, and counts what
    the parser spends on values and names up to there against the length of
    the bytes given. When moreFollows (the bytes are a head cut from a longer
    file), a character whose last bytes fell past the cut is left out;
    otherwise such a character refuses the document like any other bad byte.
    Nullptr when the bytes hold no complete root start tag. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXmlRootTag (const void* utf8, size_t numBytes, bool moreFollows);

/** The root element's start tag from the first bytes of a file (moreFollows
    when the file is longer), as znParseUntrustedXmlFile finds it in the
    whole file: the bytes are decoded as znDecodeFileText decodes a whole
    file, after a UTF-8 character cut by the head's end is left out. When the
    head holds all the text the file reader sees (the file ends within it, or
    a NUL character ends the text there), that text is checked and parsed
    whole, as the file reader does; otherwise the decoded head's root start
    tag is read under the checks above. The element comes without children;
    nullptr when the file reader would refuse the text or the head holds no
    complete root start tag. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFileHead (const void* bytes, size_t numBytes, bool moreFollows);

/** Whether the bytes are well-formed UTF-8 without a NUL, as the readers
    above require. */
bool znIsWellFormedUtf8 (const void* utf8, size_t numBytes);

/** The text of a file's bytes as the framework reads a text file
    (juce::File::loadFileAsString): after a UTF-16 byte-order mark as UTF-16;
    otherwise, without a UTF-8 byte-order mark, as UTF-8 when the framework
    takes the bytes for UTF-8, else each byte as a Windows-1252 character
    (a preset written by a text editor on another system). The text ends at
    the first character that decodes to NUL. Empty for more than INT_MAX
    bytes. Any thread but the audio thread. */
juce::String znDecodeFileText (const void* bytes, size_t numBytes);

/** How znReadUntrustedFile ended. */
enum class ZnFileRead
{
    read,
    unreadable,   ///< missing, a folder, or it could not be opened or read
    tooLarge      ///< more than maxBytes, counting what arrived while it was read
};

/** Reads the whole of a file from outside into bytes through one descriptor:
    a file replaced while it is read (another renamed over it) is read whole,
    the old one or the new one, and no more than maxBytes of it is ever held,
    however it grows after its size was asked. status, when given, receives
    the descriptor's status, taken before the first byte is read, of a file
    opened that is not a folder (too large or not), and is emptied
    otherwise. bytes is empty unless the result is read. Any thread but the
    audio thread. */
ZnFileRead znReadUntrustedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                                std::optional<struct stat>* status = nullptr);

/** Reads a file with znReadUntrustedFile, decodes it with znDecodeFileText
    and parses the text as above; nullptr when the file cannot be read or is
    larger than maxBytes. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file,
                                                          juce::int64 maxBytes = 64 * 1024 * 1024);
