#include "foundation/ZnSafeXml.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <string_view>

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
} // namespace

std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    const auto bytes = text.getNumBytesAsUTF8();
    // Text that is not valid UTF-8 is not XML (a lead byte that swallows a
    // quote or a bracket can also send the framework's parser round in
    // circles): refused before it is parsed.
    if (! juce::CharPointer_UTF8::isValidString (utf8.getAddress(), (int) std::min<size_t> (bytes, (size_t) std::numeric_limits<int>::max())))
        return nullptr;
    const std::string_view view (utf8.getAddress(), bytes);
    if (declaresEntitiesOrSubset (view) || markupFollowedByText (view))
        return nullptr;

    // A document parsed from text has no input source, so an external DTD
    // named in a DOCTYPE line is never opened.
    // The framework hands back what it read of a document cut short ("<Riff"
    // at the end of the text, an open quote): such a document is refused as
    // a whole. A complete document ends with ">" (its root's end, or a
    // comment or processing instruction after it).
    if (! text.trimEnd().endsWithChar ('>'))
        return nullptr;
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (document.getLastParseError().isNotEmpty())
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;
    return znParseUntrustedXml (file.loadFileAsString());
}
