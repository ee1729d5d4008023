#include "foundation/ZnSafeXml.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace
{
/** Whether bytes [at, at + word.size()) of text are word, ASCII letters
    compared without case. */
bool hasWordIgnoringCase (std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        auto c = text[at + i];
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

/** Entity declarations and internal DTD subsets are the only ways a document
    can pull in outside content or expand without bound: a document with
    "<!ENTITY" (or "<!entity"), or whose first "<!DOCTYPE" (any case) has an
    internal subset or no end, is refused. One pass over the UTF-8 bytes,
    from one markup declaration ("<!") to the next (in UTF-8 no byte of a
    longer character is an ASCII one, so the byte positions keep the
    characters' order). */
bool declaresEntitiesOrSubset (std::string_view text)
{
    size_t doctype = std::string_view::npos;
    for (size_t at = text.find ("<!"); at != std::string_view::npos; at = text.find ("<!", at + 2))
    {
        const auto word = text.substr (at + 2, 6);
        if (word == "ENTITY" || word == "entity")
            return true;
        if (doctype == std::string_view::npos && hasWordIgnoringCase (text, at + 2, "DOCTYPE"))
            doctype = at;
    }
    if (doctype == std::string_view::npos)
        return false;
    const auto close = text.find ('>', doctype);
    const auto subset = text.find ('[', doctype);
    return close == std::string_view::npos || subset < close;
}
/** A comment or processing instruction followed by text (anything but
    white space and a "<") sends the framework's parser round in circles
    inside an element: it skips the markup, finds text, steps back to before
    the markup to read the text and finds the markup again. Our documents
    never mix the two, so such a document is refused. */
bool markupFollowedByText (std::string_view text)
{
    for (const auto [open, close] : { std::pair<std::string_view, std::string_view> { "<!--", "-->" },
                                      std::pair<std::string_view, std::string_view> { "<?", "?>" } })
    {
        for (auto at = text.find (open); at != std::string_view::npos; at = text.find (open, at + 1))
        {
            const auto end = text.find (close, at + open.size());
            if (end == std::string_view::npos)
                break;
            const auto next = text.find_first_not_of (" \t\r\n", end + close.size());
            if (next != std::string_view::npos && text[next] != '<')
                return true;
        }
    }
    return false;
}

/** The length of the longest start of text that is well-formed UTF-8 (no
    overlong form, no surrogate, nothing above U+10FFFF) without a NUL: the
    whole text, or the offset of the first character that is not. cutAtEnd
    tells whether that character is only cut short by the end of the text
    (its bytes so far are right). */
size_t wellFormedUtf8Length (std::string_view text, bool& cutAtEnd)
{
    cutAtEnd = false;
    size_t at = 0;
    while (at < text.size())
    {
        const auto lead = (unsigned char) text[at];
        if (lead == 0)
            return at;
        if (lead < 0x80)
        {
            ++at;
            continue;
        }
        // The continuation bytes, and the narrower range of the first one
        // that rules out overlong forms, surrogates and values past U+10FFFF.
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return at;   // a continuation byte without a lead, or a lead UTF-8 never uses

        for (size_t i = 1; i <= extra; ++i)
        {
            if (at + i == text.size())
            {
                cutAtEnd = true;
                return at;
            }
            const auto next = (unsigned char) text[at + i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                return at;
        }
        at += extra + 1;
    }
    return at;
}

/** The checks on a document's bytes that need no parser: the markup the
    framework's parser must not see. The bytes are well-formed UTF-8. */
bool hasRefusedMarkup (std::string_view text)
{
    return text.size() > (size_t) std::numeric_limits<int>::max()
        || declaresEntitiesOrSubset (text) || markupFollowedByText (text);
}

juce::String toText (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** Whether the text decoded from a file's head is all the file reader would
    see: a NUL character ended it within the head, so bytes after the head
    change nothing. (Two spaces after a head whose last character is whole
    leave the framework's choice of decoding as it was.) */
bool textEndsWithinHead (const char* head, size_t numBytes, const juce::String& text)
{
    juce::MemoryBlock longer (head, numBytes);
    longer.append ("  ", 2);
    return znDecodeFileText (longer.getData(), longer.getSize()) == text;
}
} // namespace

bool znIsWellFormedUtf8 (const void* utf8, size_t numBytes)
{
    bool cutAtEnd = false;
    return wellFormedUtf8Length ({ static_cast<const char*> (utf8), numBytes }, cutAtEnd) == numBytes;
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const void* utf8, size_t numBytes)
{
    // Every byte is checked as it arrived: the framework's string stops at a
    // byte that is not UTF-8, so that the checks below and the parser would
    // see only the text before it (and a lead byte that swallows a quote or
    // a bracket can send the parser round in circles).
    const std::string_view bytes (static_cast<const char*> (utf8), numBytes);
    if (! znIsWellFormedUtf8 (utf8, numBytes) || hasRefusedMarkup (bytes))
        return nullptr;

    // A document parsed from text has no input source, so an external DTD
    // named in a DOCTYPE line is never opened.
    // The framework hands back what it read of a document cut short ("<Riff"
    // at the end of the text, an open quote): such a document is refused as
    // a whole. A complete document ends with ">" (its root's end, or a
    // comment or processing instruction after it).
    const auto text = toText (bytes);
    if (! text.trimEnd().endsWithChar ('>'))
        return nullptr;
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (document.getLastParseError().isNotEmpty())
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const juce::String& text)
{
    // The bytes the string holds: one made from bytes that are not UTF-8
    // keeps them all, while its length in characters and in UTF-8 bytes ends
    // at the first of them.
    const auto* bytes = text.toRawUTF8();
    return znParseUntrustedXml (bytes, std::strlen (bytes));
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXmlRootTag (const void* utf8, size_t numBytes, bool moreFollows)
{
    auto bytes = std::string_view (static_cast<const char*> (utf8), numBytes);
    bool cutAtEnd = false;
    const auto wellFormed = wellFormedUtf8Length (bytes, cutAtEnd);
    if (wellFormed < bytes.size())
    {
        // A cut at a fixed size may fall inside a character: its first bytes
        // are left out. At the real end of a file such a character is damage.
        if (! (moreFollows && cutAtEnd))
            return nullptr;
        bytes = bytes.substr (0, wellFormed);
    }
    if (hasRefusedMarkup (bytes))
        return nullptr;
    juce::XmlDocument document (toText (bytes));
    auto root = document.getDocumentElement (true);
    if (document.getLastParseError().isNotEmpty())
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFileHead (const void* bytes, size_t numBytes, bool moreFollows)
{
    const auto* head = static_cast<const char*> (bytes);
    auto size = numBytes;
    if (moreFollows)
    {
        // A character cut by the head's end would make the framework take
        // the whole head for Windows-1252, while the whole file is UTF-8. Only
        // a head that is UTF-8 up to that character is cut (neither byte of a
        // UTF-16 byte-order mark is ever part of UTF-8).
        bool cutAtEnd = false;
        const auto wellFormed = wellFormedUtf8Length ({ head, size }, cutAtEnd);
        if (cutAtEnd)
            size = wellFormed;
    }
    const auto text = znDecodeFileText (head, size);
    if (! moreFollows || textEndsWithinHead (head, size, text))
    {
        auto root = znParseUntrustedXml (text);
        if (root != nullptr)
            root->deleteAllChildElements();
        return root;
    }
    const auto* utf8 = text.toRawUTF8();
    return znParseUntrustedXmlRootTag (utf8, std::strlen (utf8), false);
}

juce::String znDecodeFileText (const void* bytes, size_t numBytes)
{
    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return {};
    return juce::String::createStringFromData (bytes, (int) numBytes);
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    return znParseUntrustedXml (znDecodeFileText (data.getData(), data.getSize()));
}
