#include "foundation/ZnPlainXml.h"

#include "foundation/ZnSafeXml.h"

#include <algorithm>
#include <functional>

namespace
{
bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/** The framework's name characters among ASCII: letters, digits, "_", "-", ":", ".". */
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

juce::String toJuce (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }
} // namespace

/** The reader of plain documents: every method returns false at the first
    thing outside them, and the caller then asks the framework. Attributes
    go to one list reserved beforehand, so their spans stay valid. */
class ZnPlainXml::PlainReader
{
public:
    PlainReader (std::string_view bytes, std::vector<Attribute>& list) : text (bytes), attributes (list) {}

    bool readDocument (Element& root)
    {
        // Bytes the framework's UTF-8 string would change or stop at, and
        // declarations, are its to judge.
        size_t equals = 0;
        for (const char c : text)
        {
            if ((unsigned char) c >= 0x80 || c == 0)
                return false;
            equals += c == '=' ? 1 : 0;
        }
        if (text.find ("<!") != std::string_view::npos)
            return false;
        attributes.reserve (equals);   // at most one attribute per "="

        skipBlanks();
        if (text.substr (at, 2) == "<?")
        {
            const auto end = text.find ("?>", at + 2);
            if (end == std::string_view::npos)
                return false;
            at = end + 2;
            skipBlanks();
        }
        if (! readElement (root, 0))
            return false;
        skipBlanks();
        return at == text.size();
    }

private:
    static constexpr int maxDepth = 64;
    // What this reader takes whole, the framework's reader would take too.
    static_assert (maxDepth + 1 <= znMaxXmlNesting);

    void skipBlanks() noexcept
    {
        while (at < text.size() && isBlank (text[at]))
            ++at;
    }

    std::string_view readName() noexcept
    {
        const auto start = at;
        while (at < text.size() && isNameChar (text[at]))
            ++at;
        return text.substr (start, at - start);
    }

    bool readElement (Element& element, int depth)
    {
        if (depth > maxDepth || at >= text.size() || text[at] != '<')
            return false;
        ++at;
        element.name = readName();
        if (element.name.empty())
            return false;

        const auto first = attributes.size();
        for (;;)
        {
            const auto beforeBlanks = at;
            skipBlanks();
            if (at >= text.size())
                return false;
            const char c = text[at];
            if (c == '/' || c == '>')
            {
                element.attributes = std::span<const Attribute> (attributes.data() + first, attributes.size() - first);
                if (c == '>')
                {
                    ++at;
                    return readChildren (element, depth);
                }
                if (text.substr (at, 2) != "/>")
                    return false;
                at += 2;
                return true;
            }
            // Attributes stand apart from the name and from each other.
            if (at == beforeBlanks || ! readAttribute())
                return false;
        }
    }

    bool readAttribute()
    {
        const auto name = readName();
        if (name.empty() || at + 1 >= text.size() || text[at] != '=')
            return false;
        const char quote = text[at + 1];
        if (quote != '"' && quote != '\'')
            return false;
        const auto start = at + 2;
        auto end = start;
        for (; end < text.size() && text[end] != quote; ++end)
        {
            const char c = text[end];
            if (c == '&' || c == '<' || c == '>' || ((unsigned char) c < 0x20 && ! isBlank (c)) || c == 0x7f)
                return false;
        }
        if (end >= text.size() || attributes.size() == attributes.capacity())
            return false;
        attributes.push_back ({ name, text.substr (start, end - start) });
        at = end + 1;
        return true;
    }

    bool readChildren (Element& element, int depth)
    {
        for (;;)
        {
            skipBlanks();
            if (at + 1 >= text.size() || text[at] != '<')
                return false;
            if (text[at + 1] == '/')
            {
                at += 2;
                if (readName() != element.name || at >= text.size() || text[at] != '>')
                    return false;
                ++at;
                return true;
            }
            if (! readElement (element.children.emplace_back(), depth + 1))
                return false;
        }
    }

    std::string_view text;
    std::vector<Attribute>& attributes;
    size_t at = 0;
};

const std::string_view* ZnPlainXml::Element::find (std::string_view attributeName) const noexcept
{
    for (const auto& attribute : attributes)
        if (attribute.name == attributeName)
            return &attribute.value;
    return nullptr;
}

std::string_view ZnPlainXml::Element::text (std::string_view attributeName) const noexcept
{
    const auto* value = find (attributeName);
    return value != nullptr ? *value : std::string_view();
}

const ZnPlainXml::Element* ZnPlainXml::Element::firstChild (std::string_view tag) const
{
    const auto wanted = toJuce (tag);
    for (const auto& child : children)
        if (toJuce (child.name).equalsIgnoreCase (wanted))
            return &child;
    return nullptr;
}

bool ZnPlainXml::Element::operator== (const Element& other) const
{
    return name == other.name && std::equal (attributes.begin(), attributes.end(), other.attributes.begin(), other.attributes.end())
        && children == other.children;
}

std::string_view ZnPlainXml::keep (const juce::String& value)
{
    return copies.emplace_back (value.toStdString());
}

ZnPlainXml::Element ZnPlainXml::copyOf (const juce::XmlElement& element)
{
    Element copy;
    copy.name = keep (element.getTagName());
    const auto first = attributes.size();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        attributes.push_back ({ keep (element.getAttributeName (i)), keep (element.getAttributeValue (i)) });
    copy.attributes = std::span<const Attribute> (attributes.data() + first, attributes.size() - first);
    for (const auto* child : element.getChildIterator())
        copy.children.push_back (copyOf (*child));
    return copy;
}

std::unique_ptr<ZnPlainXml> ZnPlainXml::fromXmlElement (const juce::XmlElement& element)
{
    std::unique_ptr<ZnPlainXml> document (new ZnPlainXml());
    size_t count = 0;
    const std::function<void (const juce::XmlElement&)> countAttributes = [&] (const juce::XmlElement& e)
    {
        count += (size_t) e.getNumAttributes();
        for (const auto* child : e.getChildIterator())
            countAttributes (*child);
    };
    countAttributes (element);
    document->attributes.reserve (count);   // the spans point into it
    document->rootElement = document->copyOf (element);
    return document;
}

std::unique_ptr<ZnPlainXml> ZnPlainXml::parse (std::string_view utf8)
{
    std::unique_ptr<ZnPlainXml> document (new ZnPlainXml());
    if (PlainReader (utf8, document->attributes).readDocument (document->rootElement))
        return document;

    const auto framework = znParseUntrustedXml (utf8.data(), utf8.size());
    if (framework == nullptr)
        return nullptr;
    return fromXmlElement (*framework);
}
