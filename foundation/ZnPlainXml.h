#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/** A read-only XML document for large machine-written files (the sample
    databases): element names, attributes in document order (duplicates
    kept) and child elements, held as views into the text instead of the
    framework's string per name and value.

    parse() reads plain documents itself: ASCII only, an optional "<?...?>"
    header, elements with quoted attribute values free of "&", "<" and ">",
    whitespace between elements and end tags that repeat their start tag's
    name. Anything else (comments, character data, entities, CDATA,
    declarations, other bytes) goes through znParseUntrustedXml, and its
    tree is copied; a text child becomes an element with an empty name and
    its "text" attribute, as the framework has it. Either way the tree is
    what znParseUntrustedXml gives for the same bytes, or there is none
    where it refuses them.

    Any thread but the audio thread (it allocates); a document is not
    changed after it is made, so several threads may read it. */
class ZnPlainXml
{
public:
    struct Attribute
    {
        std::string_view name;
        std::string_view value;

        bool operator== (const Attribute&) const = default;
    };

    struct Element
    {
        std::string_view name;
        std::span<const Attribute> attributes;
        std::vector<Element> children;

        /** The value of the first attribute named exactly name, or nullptr. */
        const std::string_view* find (std::string_view attributeName) const noexcept;
        /** That value, or an empty view when there is none. */
        std::string_view text (std::string_view attributeName) const noexcept;
        /** The first child whose name is tag, compared without case as the
            framework compares names. */
        const Element* firstChild (std::string_view tag) const;

        /** Same names, attributes and children. */
        bool operator== (const Element& other) const;
    };

    /** The document of the UTF-8 bytes, or nullptr where they are refused.
        The document may point into utf8, which must outlive it. */
    static std::unique_ptr<ZnPlainXml> parse (std::string_view utf8);

    /** A copy of a framework element tree. */
    static std::unique_ptr<ZnPlainXml> fromXmlElement (const juce::XmlElement& element);

    const Element& root() const noexcept { return rootElement; }

private:
    ZnPlainXml() = default;
    class PlainReader;

    Element copyOf (const juce::XmlElement& element);
    std::string_view keep (const juce::String& text);

    std::deque<std::string> copies;      // a framework tree's names and values
    std::vector<Attribute> attributes;   // every element's, in document order
    Element rootElement;
};
