#include "foundation/ZnSafeXml.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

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

/** The longest text the framework's strings hold. */
constexpr size_t maxTextBytes = (size_t) std::numeric_limits<int>::max();

/** Whether a document type's text (what the parser keeps of it: from after
    "<!DOCTYPE" to the ">" that balances its "<"s) declares entities or has an
    internal subset, as XML reads it: a "[" or an "<!ENTITY" (any case)
    outside a quoted literal, or a literal without an end. A "[" inside a
    literal ("r[1].dtd") is a name, not a subset.

    The framework's parser does not read it so: when it meets a reference to
    an entity it does not know (XmlDocument::expandExternalEntity), it takes
    whatever stands between the text's first "[" and its last "]" for a
    subset, quotes or not, and splits it into tokens at '"' quotes only, so
    <!DOCTYPE r ' [<!ENTITY e "v">] '> declares e to it, and a value "&e;"
    becomes "v". This check lets such a document type through: what keeps
    the reader safe is the walk, which refuses every reference to a named
    entity but the five predefined ones (readEntity), so that the parser
    never goes on to read declarations from a document type. Loosening that
    refusal would need this check to read document types as the framework
    does. */
bool declaresEntitiesOrSubset (std::string_view doctype)
{
    char quote = 0;
    for (size_t at = 0; at < doctype.size(); ++at)
    {
        const auto c = doctype[at];
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || (c == '<' && hasWordIgnoringCase (doctype, at, "<!ENTITY")))
            return true;
    }
    return quote != 0;
}

/** The framework's parser (JUCE 7.0.5, XmlDocument) walked without
    recursion: the same steps over the same characters, with the same
    character functions, but instead of building elements it counts how many
    are open. Where the parser recurses (an element's children read inside
    the element's own reading), the walk adds a level; everything else
    (white space, comments and processing instructions it skips, quoted
    attribute values, CDATA, text, a close tag ending whatever element is
    open) takes it through the text exactly as the parser goes, so the
    deepest count is the parser's deepest recursion. The walk stops where the
    parser would record an error: the readers refuse that document anyway,
    and the parser may go on to read more of it (an entity it does not know
    expands to text parsed as elements). A newer framework's parser needs
    the same steps here; the tests hold the two side by side on damaged
    documents.

    It also stops, as at an error, at a comment or processing instruction
    the parser reads as one that has no end: the parser is then out of text,
    but inside a start tag it goes on reading attributes, and from every
    later opening it looks for an end to the end of the text again (time
    growing with the square of the text). Each step of the walk moves on,
    or looks ahead at most once before it stops, so its time grows with the
    text's length.

    And it counts the work the parser spends in its data structures, and
    stops where that outgrows the text: a document type that declares
    entities or an internal subset; the bytes the parser goes over growing
    attribute values (each piece of a value it appends, a reference or the
    text before one, first finds the value's end and then copies the value
    into a larger buffer: the value's length so far, counted per append)
    past znXmlValueAppendBytesPerByte times the text's length plus
    znXmlValueAppendAllowance; more than znMaxXmlDistinctNames distinct
    element and attribute names (each new one is inserted into the
    framework's sorted pool of names, moving every name after it). */
class ParserWalk
{
public:
    /** How far the walk goes: the whole document the parser reads, or only
        the root's start tag (what the parser reads without children). */
    enum class Extent { document, rootStartTag };

    /** numBytes: the text's length in UTF-8 bytes, which bounds what the
        parser may spend on values. stopAbove: the walk ends at the first
        element deeper than this, whose level it then gives. */
    ParserWalk (const juce::String& text, size_t numBytes, int stopAboveIn, Extent extentIn = Extent::document)
        : input (text.getCharPointer()),
          appendBound (znXmlValueAppendBytesPerByte * (juce::uint64) numBytes + znXmlValueAppendAllowance),
          stopAbove (stopAboveIn),
          extent (extentIn)
    {
    }

    /** The deepest element level (at most stopAbove + 1), or -1 on an error,
        a text the parser never finishes, a comment or processing instruction
        without an end, or a document that costs the parser more than its
        length allows (above). */
    int deepestLevel()
    {
        const auto level = walk();
        return deepest > stopAbove ? deepest : level;
    }

    /** Whether a comment or processing instruction the walk went past is
        followed by text (anything but white space and a "<"). After a
        processing instruction inside an element that sends the parser round
        in circles (it skips the markup, finds text, steps back to before the
        markup to read the text and finds the markup again); our documents
        never mix the two, so the readers refuse any such document. Markup
        inside a quoted value or CDATA is not markup to the parser, and is
        not looked at. */
    bool sawMarkupBeforeText() const noexcept { return markupBeforeText; }

private:
    int walk()
    {
        // parseDocumentElement: the header, the document type, the root.
        if (input.isEmpty())
            return -1;
        skipNextWhiteSpace();
        if (unended)
            return -1;
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
            if (headerEnd.isEmpty())
                return -1;
            input = headerEnd + 2;
            skipNextWhiteSpace();
            if (unended)
                return -1;
        }
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            input += 9;
            const auto doctypeStart = input;
            for (int n = 1; n > 0;)
            {
                const auto c = readNextChar();
                if (outOfData)
                    return -1;
                if (c == '<')
                    ++n;
                else if (c == '>')
                    --n;
            }
            // The only place the parser reads a declaration: the text it keeps.
            if (declaresEntitiesOrSubset ({ doctypeStart.getAddress(), (size_t) (input.getAddress() - 1 - doctypeStart.getAddress()) }))
                return -1;
        }

        const auto root = readNextElement();
        if (root == Tag::error)
            return -1;
        if (extent == Extent::rootStartTag)
            return root == Tag::none ? 0 : 1;
        if (root == Tag::open)
            open = 1;
        // readChildElements of the innermost open element.
        while (open > 0)
        {
            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();
            if (outOfData)
                return -1;   // "unmatched tags", or an opening without an end
            if (*input == '<')
            {
                const auto c1 = input[1];
                if (c1 == '/')
                {
                    // Ends the open element, whatever the name. Without a
                    // ">" after it the parser stays there, and each element
                    // still open finds it and looks again; once one look
                    // has failed, every later one would.
                    const auto closeTag = closeTagUnended ? -1 : input.indexOf ((juce::juce_wchar) '>');
                    if (closeTag >= 0)
                        input += closeTag + 1;
                    else
                        closeTagUnended = true;
                    --open;
                }
                else if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    for (;;)
                    {
                        const auto c0 = *input;
                        if (c0 == 0)
                            return -1;   // "unterminated CDATA section"
                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }
                        ++input;
                    }
                }
                else
                {
                    switch (readNextElement())
                    {
                        case Tag::error: return -1;
                        case Tag::none: --open; break;   // the parent stops reading children
                        case Tag::closed: break;
                        case Tag::open: ++open; break;
                    }
                }
                continue;
            }

            // A character block, from before the white space.
            input = preWhitespaceInput;
            const auto blockStart = input;
            for (;;)
            {
                const auto c = *input;
                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        if (! skipMarkup (true))
                            return -1;   // "unterminated comment"
                        noteTextAfterMarkup();
                        continue;
                    }
                    break;
                }
                if (c == 0)
                    return -1;   // "unmatched tags"
                if (c == '&')
                {
                    // What an entity the parser knows gives is one character
                    // of text; a named one is refused. One without a ";"
                    // after it leaves the parser out of data: it reports
                    // unmatched tags, after looking for a ";" from every
                    // "&" that follows (time growing with the square of the
                    // text), so the walk ends here.
                    size_t decodedBytes = 0;   // text gathers in a stream: no cost counted
                    if (! readEntity (decodedBytes) || outOfData)
                        return -1;
                }
                else
                {
                    for (;; ++input)
                    {
                        auto nextChar = *input;
                        if (nextChar == '\r')
                        {
                            nextChar = '\n';
                            if (input[1] == '\n')
                                continue;
                        }
                        if (nextChar == '<' || nextChar == '&')
                            break;
                        if (nextChar == 0)
                            return -1;   // "unmatched tags"
                    }
                }
            }
            // Nothing read (a processing instruction before text): the parser
            // would come back here for ever.
            if (input == blockStart)
                return -1;
        }
        return deepest;
    }

    using Chars = juce::String::CharPointerType;

    /** What reading an element's start tag ends in: no element, an error,
        an element without children to read, or one whose children follow. */
    enum class Tag { none, error, closed, open };

    /** The parser's name characters (XmlIdentifierChars). */
    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
        if ((int) c < (int) std::size (legalChars) * 32)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static Chars findEndOfToken (Chars p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;
        return p;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    /** White space, comments and processing instructions, as the parser
        skips them between any two parts of the document. A comment or
        instruction without an end leaves the parser out of data, and the
        walk unended: it goes no further. */
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }
            if (*input == '<')
            {
                const bool comment = input[1] == '!' && input[2] == '-' && input[3] == '-';
                if (comment || input[1] == '?')
                {
                    if (! skipMarkup (comment))
                    {
                        outOfData = true;
                        unended = true;
                        break;
                    }
                    noteTextAfterMarkup();
                    continue;
                }
            }
            break;
        }
    }

    /** After a comment or processing instruction: notes text after it (past
        any white space). */
    void noteTextAfterMarkup() noexcept
    {
        auto next = input;
        next.incrementToEndOfWhitespace();
        markupBeforeText = markupBeforeText || (! next.isEmpty() && *next != '<');
    }

    /** A comment (at "<!--") or a processing instruction (at "<?") up to its
        end; false, after its start, when it has none. */
    bool skipMarkup (bool comment)
    {
        input += comment ? 4 : 2;
        const auto end = input.indexOf (juce::CharPointer_ASCII (comment ? "-->" : "?>"));
        if (end < 0)
            return false;
        input += end + (comment ? 3 : 2);
        return true;
    }

    /** An entity at "&", in text or a quoted value. False where the parser
        records an error, and at every named entity but the five predefined
        ones followed by a ";": a document declaring entities is refused, so
        the parser reports the entity as unknown, but first takes its name
        for its text, which inside an element it parses as elements.
        decodedBytes: the UTF-8 bytes of what the parser takes it for (none
        for a character 0, which it appends as nothing). */
    bool readEntity (size_t& decodedBytes)
    {
        ++input;
        decodedBytes = 1;
        for (const auto& [name, length] : { std::pair { "amp;", 4 }, std::pair { "quot;", 5 }, std::pair { "apos;", 5 },
                                          std::pair { "lt;", 3 }, std::pair { "gt;", 3 } })
        {
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                input += length;
                return true;
            }
        }
        if (*input == '#')
        {
            juce::int64 charCode = 0;
            ++input;
            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;
                while (input[0] != ';')
                {
                    const auto hexValue = juce::CharacterFunctions::getHexDigitValue (input[0]);
                    if (hexValue < 0 || ++numChars > 8)
                        return false;   // "illegal escape sequence"
                    charCode = (charCode << 4) | hexValue;
                    ++input;
                }
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                int numChars = 0;
                for (;;)
                {
                    const auto firstChar = input[0];
                    if (firstChar == 0)
                        return false;   // "unexpected end of input"
                    if (firstChar == ';')
                        break;
                    if (++numChars > 12)
                        return false;   // "illegal escape sequence"
                    charCode = charCode * 10 + ((int) firstChar - '0');
                    ++input;
                }
            }
            else
            {
                return false;   // "illegal escape sequence"
            }
            ++input;
            const auto c = (juce::juce_wchar) charCode;
            decodedBytes = c == 0 ? 0 : juce::CharPointer_UTF8::getBytesRequiredFor (c);
            return true;
        }
        // Without a ";" after it the parser runs out of data and keeps the "&".
        if (input.indexOf ((juce::juce_wchar) ';') < 0)
        {
            outOfData = true;
            return true;
        }
        return false;
    }

    /** The parser appends bytes to a value already valueBytes long: it goes
        over the value to find its end, and copies it into a larger buffer.
        False once the document's sum passes its bound. */
    bool countAppend (size_t bytes, juce::uint64& valueBytes) noexcept
    {
        if (bytes == 0)
            return true;   // nothing appended, nothing gone over
        appendCost += valueBytes;
        valueBytes += bytes;
        if (appendCost > appendBound)
            costly = true;
        return ! costly;
    }

    /** A quoted attribute value, at its quote, with what the parser's
        appends to it cost. False on an error or past the bound. */
    bool readQuotedString()
    {
        const auto quote = readNextChar();
        juce::uint64 valueBytes = 0;
        while (! outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                break;
            --input;
            if (c == '&')
            {
                size_t decodedBytes = 0;
                if (! readEntity (decodedBytes) || ! countAppend (decodedBytes, valueBytes))
                    return false;
                continue;
            }
            const auto start = input;
            for (;;)
            {
                const auto character = *input;
                if (character == quote || character == '&')
                {
                    if (! countAppend ((size_t) (input.getAddress() - start.getAddress()), valueBytes))
                        return false;
                    if (character == '&')
                        break;
                    ++input;
                    return true;
                }
                if (character == 0)
                    return false;   // "unmatched quotes"
                ++input;
            }
        }
        return true;
    }

    /** A name the parser puts in the framework's pool of names, [start, end).
        False once the document holds more distinct names than allowed. */
    bool countName (Chars start, Chars end)
    {
        if (names.size() <= znMaxXmlDistinctNames)
            names.emplace (start.getAddress(), (size_t) (end.getAddress() - start.getAddress()));
        if (names.size() > znMaxXmlDistinctNames)
            costly = true;
        return ! costly;
    }

    /** An element's start tag (readNextElement): the element stands one
        level inside the open ones. */
    Tag readNextElement()
    {
        skipNextWhiteSpace();
        if (unended)
            return Tag::error;
        if (outOfData || *input != '<')
            return Tag::none;
        ++input;
        auto endOfToken = findEndOfToken (input);
        if (endOfToken == input)
        {
            // No name yet: the parser allows a gap after the "<".
            skipNextWhiteSpace();
            if (unended)
                return Tag::error;
            endOfToken = findEndOfToken (input);
            if (endOfToken == input)
                return Tag::error;   // "tag name missing"
        }
        deepest = std::max (deepest, open + 1);
        if (deepest > stopAbove)
            return Tag::error;   // deep enough to refuse: the rest is not walked
        if (! countName (input, endOfToken))
            return Tag::error;
        input = endOfToken;

        for (;;)
        {
            skipNextWhiteSpace();
            if (unended)
                return Tag::error;
            const auto c = *input;
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Tag::closed;
            }
            if (c == '>')
            {
                ++input;
                return Tag::open;
            }
            if (! isIdentifierChar (c))
                return outOfData ? Tag::closed : Tag::error;   // "illegal character"

            const auto nameStart = input;
            const auto nameEnd = findEndOfToken (input);
            input = nameEnd;
            skipNextWhiteSpace();
            if (unended || readNextChar() != '=')
                return Tag::error;   // "expected '='"
            skipNextWhiteSpace();
            if (unended)
                return Tag::error;
            const auto nextChar = *input;
            // A value without quotes ends the start tag there, without an error.
            if (nextChar != '"' && nextChar != '\'')
                return Tag::closed;
            if (! countName (nameStart, nameEnd) || ! readQuotedString())
                return Tag::error;
        }
    }

    Chars input;
    juce::uint64 appendCost = 0;
    const juce::uint64 appendBound;
    std::unordered_set<std::string_view> names;
    bool costly = false;             // past a bound on the parser's work
    bool outOfData = false;
    bool unended = false;            // a comment or instruction without an end
    bool closeTagUnended = false;    // no ">" after a close tag
    bool markupBeforeText = false;
    int open = 0;      // elements whose children are being read
    int deepest = 0;
    const int stopAbove;
    const Extent extent;
};

/** Parses text whose walk found it within the bounds. The framework keeps
    every name it reads in one sorted pool until its own clean-up, at most
    every 30 s: the names of documents read and freed before (a folder of
    presets read one after another) would make each new name move them all
    again, so those are let go first (the pool keeps every name still in
    use). */
std::unique_ptr<juce::XmlElement> parseWalkedText (const juce::String& text, bool onlyRootStartTag)
{
    juce::StringPool::getGlobalPool().garbageCollect();
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement (onlyRootStartTag);
    if (document.getLastParseError().isNotEmpty())
        return nullptr;
    return root;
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

int znXmlNestingDepth (const juce::String& text, int stopAbove)
{
    // The parser's steps forwards and back over a character cut short need
    // not meet again (it may go round in circles there); the readers refuse
    // such a text before parsing.
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);
    if (! znIsWellFormedUtf8 (bytes, numBytes))
        return -1;
    return ParserWalk (text, numBytes, stopAbove).deepestLevel();
}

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
    if (! znIsWellFormedUtf8 (utf8, numBytes) || bytes.size() > maxTextBytes)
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
    // The parser recurses once per level, and so do the element's destructor
    // and every conversion after it.
    ParserWalk walk (text, numBytes, znMaxXmlNesting);
    const auto depth = walk.deepestLevel();
    if (depth < 0 || depth > znMaxXmlNesting || walk.sawMarkupBeforeText())
        return nullptr;
    return parseWalkedText (text, false);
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
    if (bytes.size() > maxTextBytes)
        return nullptr;
    // The parser reads up to the end of the root's start tag: the walk goes
    // as far, so that an opening without an end there is refused before the
    // parser looks for its end again from every later one. What follows the
    // start tag is not read (a head may be cut anywhere in it).
    const auto text = toText (bytes);
    ParserWalk walk (text, bytes.size(), std::numeric_limits<int>::max(), ParserWalk::Extent::rootStartTag);
    if (walk.deepestLevel() < 0 || walk.sawMarkupBeforeText())
        return nullptr;
    return parseWalkedText (text, true);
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

ZnFileRead znReadUntrustedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                                std::optional<struct stat>* status)
{
    bytes.reset();
    if (status != nullptr)
        status->reset();
    if (file.getFullPathName().isEmpty() || maxBytes < 0)
        return ZnFileRead::unreadable;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ZnFileRead::unreadable;
    auto result = ZnFileRead::unreadable;
    struct stat info {};
    if (::fstat (fd, &info) == 0 && ! S_ISDIR (info.st_mode))
    {
        if (status != nullptr)
            status->emplace (info);
        if (info.st_size > maxBytes)
            result = ZnFileRead::tooLarge;
        else
        {
            // Room for one byte more than the file held: a file that grew since
            // is seen, and read on up to one byte past the bound.
            const auto limit = (size_t) maxBytes + 1;
            auto capacity = (size_t) std::max<off_t> (info.st_size, 0) + 1;
            bytes.setSize (capacity);
            size_t size = 0;
            bool failed = false;
            for (;;)
            {
                if (size == capacity)
                {
                    if (capacity >= limit)
                        break;
                    capacity = std::min (limit, 2 * capacity);
                    bytes.setSize (capacity);
                }
                const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + size, capacity - size);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                {
                    failed = got < 0;
                    break;
                }
                size += (size_t) got;
            }
            if (! failed)
            {
                result = size > (size_t) maxBytes ? ZnFileRead::tooLarge : ZnFileRead::read;
                bytes.setSize (size);
            }
        }
    }
    ::close (fd);
    if (result != ZnFileRead::read)
        bytes.reset();
    return result;
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock data;
    if (znReadUntrustedFile (file, maxBytes, data) != ZnFileRead::read)
        return nullptr;
    return znParseUntrustedXml (znDecodeFileText (data.getData(), data.getSize()));
}
