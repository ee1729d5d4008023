#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/** Sample database documents grown by one shape of content that costs the
    loader work or memory out of proportion when read naively. Used by the
    db-shapes tool on real databases and by the database tests on their own. */
namespace DbShapes
{
enum class Shape
{
    duplicateAttributes,   // one attribute name repeated on the root, and a comment
    compactAttributes,     // short attributes on "CompactConfigs"
    groupsAndCycles,       // empty groups before the real ones, cycle groups owned by the first real group
    sampleCopies,          // copies of the first sample, reduced to its group, cycle group, file and offset
    cueCopies,             // after each sample, copies in its cycle group naming the first sample's frames,
                           // cued past their end
};

inline constexpr Shape allShapes[] { Shape::duplicateAttributes, Shape::compactAttributes, Shape::groupsAndCycles,
                                     Shape::sampleCopies, Shape::cueCopies };

namespace detail
{
inline bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct StartTag
{
    size_t begin = std::string::npos;   // the "<"
    size_t end = std::string::npos;     // the ">"
    bool selfClosing = false;
};

/** The start tag whose "<" is at position at. */
inline StartTag tagAt (const std::string& xml, size_t at)
{
    StartTag t;
    t.begin = at;
    t.end = xml.find ('>', at);
    if (t.end == std::string::npos)
        return {};
    t.selfClosing = xml[t.end - 1] == '/';
    return t;
}

/** The first start tag named tag (exactly) from position from. */
inline StartTag findStartTag (const std::string& xml, std::string_view tag, size_t from = 0)
{
    const std::string open = "<" + std::string (tag);
    for (auto at = xml.find (open, from); at != std::string::npos; at = xml.find (open, at + 1))
    {
        const auto next = at + open.size();
        if (next < xml.size() && (isBlank (xml[next]) || xml[next] == '>' || xml[next] == '/'))
            return tagAt (xml, at);
    }
    return {};
}

/** The first child start tag after the parent's start tag, when the parent has one. */
inline StartTag firstChild (const std::string& xml, const StartTag& parent)
{
    if (parent.end == std::string::npos || parent.selfClosing)
        return {};
    for (auto at = xml.find ('<', parent.end); at != std::string::npos; at = xml.find ('<', at + 1))
    {
        if (xml.compare (at, 4, "<!--") == 0)
            continue;
        return xml[at + 1] == '/' ? StartTag() : tagAt (xml, at);
    }
    return {};
}

inline std::optional<std::string> attribute (const std::string& xml, const StartTag& tag, std::string_view name)
{
    const auto wanted = std::string (name) + "=\"";
    for (auto at = xml.find (wanted, tag.begin); at != std::string::npos && at < tag.end; at = xml.find (wanted, at + 1))
        if (isBlank (xml[at - 1]))
        {
            const auto start = at + wanted.size();
            const auto end = xml.find ('"', start);
            if (end == std::string::npos || end > tag.end)
                return std::nullopt;
            return xml.substr (start, end - start);
        }
    return std::nullopt;
}

inline std::string repeated (std::string_view unit, size_t bytes)
{
    std::string out;
    const auto count = std::max<size_t> (1, bytes / unit.size());
    out.reserve (count * unit.size());
    for (size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

/** The first sample's start tag and where the samples end, when the
    document has them. */
inline std::optional<std::pair<StartTag, size_t>> samplesOf (const std::string& xml)
{
    const auto first = firstChild (xml, findStartTag (xml, "SampleConfigs"));
    const auto end = xml.find ("</SampleConfigs>");
    if (first.begin == std::string::npos || end == std::string::npos)
        return std::nullopt;
    return std::pair { first, end };
}

/** Position for new attributes in a start tag: before "/>" or ">". */
inline size_t attributePoint (const StartTag& tag) { return tag.selfClosing ? tag.end - 1 : tag.end; }
} // namespace detail

/** The shape's name on the tool's command line. */
inline const char* nameOf (Shape shape)
{
    switch (shape)
    {
        case Shape::duplicateAttributes: return "duplicate-attributes";
        case Shape::compactAttributes: return "compact-attributes";
        case Shape::groupsAndCycles: return "groups-and-cycles";
        case Shape::sampleCopies: return "sample-copies";
        case Shape::cueCopies: return "cue-copies";
    }
    return "";
}

inline std::optional<Shape> shapeNamed (std::string_view name)
{
    for (const auto shape : allShapes)
        if (name == nameOf (shape))
            return shape;
    return std::nullopt;
}

/** The document with about extraBytes of the shape added, or nothing when
    it lacks the sections (written by the framework or by hand, double
    quotes) that the shape needs. */
inline std::optional<std::string> addShape (const std::string& xml, Shape shape, size_t extraBytes)
{
    using namespace detail;
    auto out = xml;
    switch (shape)
    {
        case Shape::duplicateAttributes:
        {
            const auto root = findStartTag (out, "DBConfigs");
            if (root.end == std::string::npos || root.selfClosing)
                return std::nullopt;
            // The comment takes the document off the plain reader's path.
            out.insert (root.end + 1, "<!-- grown -->");
            out.insert (attributePoint (root), repeated (" d=\"1\"", extraBytes));
            return out;
        }
        case Shape::compactAttributes:
        {
            const auto compact = findStartTag (out, "CompactConfigs");
            if (compact.end == std::string::npos)
                return std::nullopt;
            out.insert (attributePoint (compact), repeated (" a=\"1\"", extraBytes));
            return out;
        }
        case Shape::groupsAndCycles:
        {
            const auto groups = findStartTag (out, "GroupConfigs");
            const auto firstGroup = firstChild (out, groups);
            if (firstGroup.begin == std::string::npos)
                return std::nullopt;
            const auto owner = attribute (out, firstGroup, "GroupID");
            const auto cyclesEnd = out.find ("</CycleConfigs>");
            if (! owner || cyclesEnd == std::string::npos || cyclesEnd < groups.end)
                return std::nullopt;
            // Cycle groups last, then the groups: the positions found stay valid.
            out.insert (cyclesEnd, repeated ("<c OwnerGroupID=\"" + *owner + "\"/>", extraBytes / 2));
            out.insert (groups.end + 1, repeated ("<g/>", extraBytes / 2));
            return out;
        }
        case Shape::sampleCopies:
        {
            const auto samples = samplesOf (out);
            if (! samples)
                return std::nullopt;
            const auto& [first, end] = *samples;
            std::string copy = "<s";
            for (const char* name : { "GroupName", "CycleGroupID", "CompactFileName", "Offset" })
                if (const auto value = attribute (out, first, name))
                    copy += std::string (" ") + name + "=\"" + *value + "\"";
            copy += "/>";
            out.insert (end, repeated (copy, extraBytes));
            return out;
        }
        case Shape::cueCopies:
        {
            const auto samples = samplesOf (out);
            if (! samples)
                return std::nullopt;
            const auto& [first, end] = *samples;
            // Each copy stays in its sample's cycle group and reads the first
            // sample's frames (in our demo, among the longest), cued past them.
            std::string frames;
            for (const char* name : { "CompactFileName", "Offset", "CueOffset" })
                if (const auto value = attribute (out, first, name))
                    frames += std::string (" ") + name + "=\"" + *value + "\"";
            frames += " CueStartPos=\"1000000000\"";
            std::vector<std::pair<size_t, std::string>> copies;   // after the sample's tag, one copy
            size_t unitBytes = 0;
            for (auto at = first.begin; at != std::string::npos && at < end; at = out.find ('<', at + 1))
            {
                if (out.compare (at, 4, "<!--") == 0)
                {
                    at = out.find ("-->", at);
                    if (at == std::string::npos)
                        return std::nullopt;
                    continue;
                }
                const auto tag = tagAt (out, at);
                if (! tag.selfClosing)
                    return std::nullopt;
                std::string copy = "<s";
                for (const char* name : { "GroupName", "CycleGroupID" })
                    if (const auto value = attribute (out, tag, name))
                        copy += std::string (" ") + name + "=\"" + *value + "\"";
                copy += frames + "/>";
                unitBytes += copy.size();
                copies.emplace_back (tag.end + 1, std::move (copy));
                at = tag.end;
            }
            const auto perSample = std::max<size_t> (1, extraBytes / std::max<size_t> (unitBytes, 1));
            // From the last: the positions before stay valid.
            for (auto c = copies.rbegin(); c != copies.rend(); ++c)
                out.insert (c->first, repeated (c->second, perSample * c->second.size()));
            return out;
        }
    }
    return std::nullopt;
}
} // namespace DbShapes
