/*
 * Builds a read-only element tree by one of two routes. parse first lets PlainReader walk the
 * bytes with a single cursor, storing views into the caller's text; when that gives up, the same
 * bytes go to the framework's reader, and fromXmlElement copies the resulting tree into storage
 * the document owns. Both routes put every attribute in one list that the elements refer to
 * through spans, so the list must be reserved at its full size before the first attribute is
 * added.
 */
#include "foundation/ZnPlainXml.h"

#include "foundation/ZnSafeXml.h"

#include <algorithm>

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
        // An equals sign inside a value counts too: b="x=y" reserves two places for one attribute,
        // so the count may be too high but never too low.
        attributes.reserve (equals);   // at most one attribute per "="

        skipBlanks();
        if (text.substr (at, 2) == "<?")
        {
            // The search starts after the opening two characters, so their question mark cannot
            // also serve as the start of the closing pair.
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
    // The root has depth 0, so depths 0 to 64 allow 65 nested levels, the maxDepth + 1 compared
    // below. The limit also bounds the recursion.
    static constexpr int maxDepth = 64;
    // What this reader takes whole, the framework's reader would take too.
    static_assert (maxDepth + 1 <= znMaxXmlNesting);

    void skipBlanks() noexcept
    {
        while (at < text.size() && isBlank (text[at]))
            ++at;
    }

    // Gives an empty view, without moving, when no name character is next. Callers treat that as a
    // refusal; an end tag's empty name cannot match, because start tags must have one.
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
            // Kept to tell whether a blank was crossed: in b="1"c="2" the position does not move
            // before c, so the element is refused.
            const auto beforeBlanks = at;
            skipBlanks();
            if (at >= text.size())
                return false;
            const char c = text[at];
            if (c == '/' || c == '>')
            {
                // No child has been read yet, so this element's attributes form one unbroken run.
                // A root with two attributes takes entries 0 and 1, and its first child's run
                // starts at 2.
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
            // Values are views of the raw text, so one that needs decoding, such as an entity,
            // cannot be held here.
            if (c == '&' || c == '<' || c == '>' || ((unsigned char) c < 0x20 && ! isBlank (c)) || c == 0x7f)
                return false;
        }
        // Growing past the capacity would move the list and leave the spans of earlier elements
        // dangling.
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
                // The match is exact, case included, and a blank before the closing bracket is
                // refused as well.
                if (readName() != element.name || at >= text.size() || text[at] != '>')
                    return false;
                ++at;
                return true;
            }
            // The reference to the new child is used only during this call; the next emplace_back
            // may move the children.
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

// A missing attribute and one with an empty value look the same here; find tells them apart.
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
    // Views compare by their characters, not their addresses, so trees from the two routes can be
    // equal. Attribute order counts.
    return name == other.name && std::equal (attributes.begin(), attributes.end(), other.attributes.begin(), other.attributes.end())
        && children == other.children;
}

std::string_view ZnPlainXml::keep (const juce::String& value)
{
    // Packed into blocks: a value costs its bytes, not a string of its own.
    constexpr size_t blockBytes = 1 << 20;
    const auto* utf8 = value.toRawUTF8();
    const auto bytes = value.getNumBytesAsUTF8();
    // Above 262144 bytes, a quarter of a block, a value gets its own string. Adding to the end of
    // a deque leaves the existing strings where they are, so earlier views hold.
    if (bytes > blockBytes / 4)
        return copies.emplace_back (utf8, bytes);
    // Only the last string is tried. With a capacity of 1048576 and 1048000 bytes used, 576 are
    // free, so a value of 600 bytes opens a new block.
    if (copies.empty() || copies.back().capacity() - copies.back().size() < bytes)
        copies.emplace_back().reserve (blockBytes);
    auto& block = copies.back();   // never grows past its capacity, so views into it stay valid
    const auto at = block.size();
    block.append (utf8, bytes);
    // The view is cut from a view because substr on the string itself would return a temporary
    // copy.
    return std::string_view (block).substr (at, bytes);
}

std::string_view ZnPlainXml::keepName (const juce::String& name)
{
    // Names repeat from element to element: each is kept once.
    const std::string_view wanted (name.toRawUTF8(), name.getNumBytesAsUTF8());
    if (const auto found = names.find (wanted); found != names.end())
        return *found;
    // The set must hold the kept bytes: wanted points into name, which may not outlive this call.
    return *names.insert (keep (name)).first;
}

bool ZnPlainXml::copyInto (Element& copy, juce::XmlElement& element, const std::atomic<bool>* cancel)
{
    // Tested once per element; fromXmlElement then drops the partial copy.
    if (cancel != nullptr && cancel->load (std::memory_order_relaxed))
        return false;
    copy.name = keepName (element.getTagName());

    // Children append their attributes only after this element's span is made, which keeps its run
    // unbroken. The pushes rely on the reservation made in fromXmlElement.
    const auto first = attributes.size();
    znTakeAttributes (element, [this] (const juce::String& name, const juce::String& value)
                      { attributes.push_back ({ keepName (name), keep (value) }); });
    copy.attributes = std::span<const Attribute> (attributes.data() + first, attributes.size() - first);

    // Each child is copied, then freed from the front of the list.
    while (auto* child = element.getFirstChildElement())
    {
        if (! copyInto (copy.children.emplace_back(), *child, cancel))
            return false;
        // Nothing in the copy points into the child, since keep and keepName copied its text.
        element.removeChildElement (child, true);
    }
    return true;
}

namespace
{
size_t countAttributes (const juce::XmlElement& element)
{
    // One walk of each element's list.
    auto count = (size_t) element.getNumAttributes();
    // An element with two attributes and two children with one each gives 2 + 1 + 1 = 4.
    for (const auto* child : element.getChildIterator())
        count += countAttributes (*child);
    return count;
}
} // namespace

std::unique_ptr<ZnPlainXml> ZnPlainXml::fromXmlElement (std::unique_ptr<juce::XmlElement> element,
                                                        const std::atomic<bool>* cancel)
{
    if (element == nullptr)
        return nullptr;
    std::unique_ptr<ZnPlainXml> document (new ZnPlainXml());
    // Counting has to come before copyInto, which empties the attribute lists as it goes.
    document->attributes.reserve (countAttributes (*element));   // the spans point into it
    if (! document->copyInto (document->rootElement, *element, cancel))
        return nullptr;
    return document;
}

std::unique_ptr<ZnPlainXml> ZnPlainXml::parse (std::string_view utf8, const std::atomic<bool>* cancel)
{
    std::unique_ptr<ZnPlainXml> document (new ZnPlainXml());
    if (PlainReader (utf8, document->attributes).readDocument (document->rootElement))
        return document;

    // A partly filled document from the plain attempt is not reused: fromXmlElement starts a new
    // one, and passes on null when the framework refused the bytes. cancel affects only this
    // route.
    return fromXmlElement (znParseUntrustedXml (utf8.data(), utf8.size()), cancel);
}
