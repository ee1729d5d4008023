#pragma once

// Documents of the shapes that cost the framework's XML parser (and the walk
// before it) most for their length, for the safe reader's tests and for its
// benchmark, which times them at the largest sizes.
#include "foundation/ZnSafeXml.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

/** prefix, unit repeated until the text holds about bytes bytes (an even or
    an odd number of times when parity is 0 or 1), then suffix. */
inline std::string repeatedShape (std::string_view prefix, std::string_view unit, std::string_view suffix, size_t bytes, int parity)
{
    auto count = (bytes - prefix.size() - suffix.size()) / unit.size();
    if (parity >= 0 && (int) (count % 2) != parity)
        --count;
    std::string text (prefix);
    text.reserve (bytes);
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text += suffix;
}

/** prefix, then distinct names in descending order (from "zzzz", each between
    before and after) until the text holds about bytes bytes, then suffix:
    each name the framework reads goes to the front of its sorted pool. */
inline std::string descendingNames (std::string_view prefix, std::string_view before, std::string_view after, std::string_view suffix,
                                    size_t bytes)
{
    std::string text (prefix);
    text.reserve (bytes);
    std::array<char, 4> name { 'z', 'z', 'z', 'z' };
    while (text.size() + before.size() + name.size() + after.size() + suffix.size() <= bytes)
    {
        text.append (before).append (name.data(), name.size()).append (after);
        for (auto i = name.size(); i-- > 0;)
        {
            if (name[i] > 'a')
            {
                --name[i];
                break;
            }
            name[i] = 'z';
        }
    }
    return text += suffix;
}

/** A shape on which the parser (and the count before it) may look for the end
    of a piece of markup again and again, and whether the document reader and
    the root-tag reader read it. */
struct XmlCostlyShape
{
    const char* what;
    std::string_view prefix, unit, suffix;
    int parity;            // -1: any number of units
    bool read, rootRead;   // by the document reader, the root-tag reader
};

inline constexpr XmlCostlyShape xmlCostlyShapes[] {
    // Values of references: the parser appends each, and the text before it,
    // to the value, going over the value so far each time (before the count,
    // 1.2 s at 1 MB and 11 s at 2 MB for the first).
    { "a value of text and references", "<Compressor Author=\"", "a&lt;", "\"/>", -1, false, false },
    { "a value of lines, as the framework writes a newline", "<Compressor Author=\"", "word &#10;", "\"/>", -1, false, false },
    { "a value of character references", "<Compressor Author=\"", "&#60;", "\"/>", -1, false, false },
    { "a value of entity references", "<Compressor Author=\"", "&amp;", "\"/>", -1, false, false },
    { "text of references (gathered in a stream: read)", "<r>", "&lt;", "</r>", -1, true, true },
    { "comments without an end in a start tag, an even number", "<r", "<!--a=\"", "/>", 0, false, false },
    { "comments without an end in a start tag, an odd number", "<r", "<!--a=\"", "/>", 1, false, false },
    { "instructions without an end in a start tag", "<r", "<?a='", "/>", -1, false, false },
    { "comments without an end in a child's start tag", "<r><c", "<!--a=\"", "/></r>", -1, false, true },
    { "comments without an end in text", "<r>x", "<!--", "</r>", -1, false, true },
    { "instructions without an end among children", "<r><c/>", "<?", "</r>", -1, false, true },
    { "comments sharing one end", "<r>", "<!--", "--><c/></r>", -1, true, true },
    { "instructions sharing one end", "<r>", "<?", "?><c/></r>", -1, true, true },
    { "comments holding what looks like a start tag", "<r>", "<!--<c a=\"-->", "</r>", -1, true, true },
    { "'&' without ';' in a value (the value reader stops at the first)", "<r a=\"", "&", "\"/>", -1, true, true },
    { "'&' without ';' in text", "<r>", "&", "</r>", -1, false, true },
    { "CDATA without an end", "<r><![CDATA[", "<!--", "]>", -1, false, true },
    { "a document type without an end", "<!DOCTYPE r", "<", "<r/>", -1, false, false },
};

inline std::string xmlCostlyDocument (const XmlCostlyShape& shape, size_t bytes)
{
    return repeatedShape (shape.prefix, shape.unit, shape.suffix, bytes, shape.parity);
}

/** Thousands of distinct element names (read: false, root: true) or
    attribute names (read and root: false), each of which the framework
    inserts into its sorted pool before all the others. */
inline std::string xmlDescendingElementNames (size_t bytes) { return descendingNames ("<Junk>", "<", "/>", "</Junk>", bytes); }
inline std::string xmlDescendingAttributeNames (size_t bytes) { return descendingNames ("<Junk", " ", "=\"\"", "/>", bytes); }

/** heads root start tags of namesPerHead distinct attribute names each
    (" zzzz=\"\"", as many as an 8 KB head holds), every head's names below
    all the names of the heads before it, as a folder of presets read one
    after another: each name the pool takes moves every name before it. */
inline std::vector<std::string> xmlHeadsOfDescendingNames (size_t heads, size_t namesPerHead = 1300)
{
    constexpr size_t bytesPerName = 8;
    const auto names = descendingNames ("", " ", "=\"\"", "", namesPerHead * heads * bytesPerName);
    std::vector<std::string> texts;
    for (size_t head = 0; head < heads; ++head)
        texts.push_back ("<XRD_STATE" + names.substr (head * namesPerHead * bytesPerName, namesPerHead * bytesPerName) + "><Parameter/>");
    return texts;
}

/** A close tag without a ">" after the nesting bound's open elements: looked
    for again once per open level. */
inline std::string xmlCloseWithoutEnd (size_t closeBytes)
{
    std::string text;
    for (int level = 0; level < znMaxXmlNesting; ++level)
        text += "<a>";
    return text + "</" + std::string (closeBytes, 'x');
}

/** One value at the largest size the readers take, split by references: the
    value outgrows every cache, and each reference costs the parser a pass
    over the value so far and a copy. */
struct XmlCostliestValue
{
    static constexpr size_t size = 64 * 1024 * 1024;

    static size_t run (size_t references) { return (size - 9 - 4 * references) / (references + 1); }

    /** The document's length: the tag around the value, the runs and the references. */
    static size_t bytes (size_t references) { return 9 + run (references) * (references + 1) + 4 * references; }

    static std::string document (size_t references)
    {
        std::string text = "<r a=\"";
        const auto run = XmlCostliestValue::run (references);
        text.reserve (size);
        for (size_t i = 0; i <= references; ++i)
            text.append (run, 'a').append (i < references ? "&lt;" : "");
        return text + "\"/>";
    }

    /** What the parser goes over: before each reference and the run after
        it, the value so far. */
    static juce::uint64 cost (size_t references)
    {
        const auto run = (juce::uint64) XmlCostliestValue::run (references);
        return (run + 1) * references * (references + 1) - references;
    }

    /** The most references the bound admits in a value of this size. */
    static size_t referencesAdmitted()
    {
        size_t references = 0;
        while (cost (references + 1) <= znXmlValueAppendBytesPerByte * bytes (references + 1) + znXmlValueAppendAllowance)
            ++references;
        return references;
    }
};
