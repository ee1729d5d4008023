#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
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

    /** The document of the UTF-8 bytes, or nullptr where they are refused
        or cancel (when given) was raised while the tree was copied. The
        document may point into utf8, which must outlive it. */
    static std::unique_ptr<ZnPlainXml> parse (std::string_view utf8, const std::atomic<bool>* cancel = nullptr);

    /** A copy of a framework element tree, taken apart as it is copied:
        each element's attributes are read and removed from the front of its
        list, and each child is freed once copied, so the copy is linear in
        the tree and the two are never both whole in memory. nullptr when
        cancel (when given) is raised meanwhile. */
    static std::unique_ptr<ZnPlainXml> fromXmlElement (std::unique_ptr<juce::XmlElement> element,
                                                       const std::atomic<bool>* cancel = nullptr);

    const Element& root() const noexcept { return rootElement; }

private:
    ZnPlainXml() = default;
    class PlainReader;

    bool copyInto (Element& copy, juce::XmlElement& element, const std::atomic<bool>* cancel);
    std::string_view keep (const juce::String& text);
    std::string_view keepName (const juce::String& pooledName);

    std::deque<std::string> copies;      // a framework tree's names and values, packed in blocks
    std::unordered_set<std::string_view> names;   // the framework tree's names, each kept once
    std::vector<Attribute> attributes;   // every element's, in document order
    Element rootElement;
};
