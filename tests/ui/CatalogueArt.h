#pragma once

// What a catalogue row of tools/ui-art draws into its image: the inset
// sections and the names, in the image's pixels, read from the catalogue the
// images are made from.
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace UiTest
{
struct CatalogueArt
{
    juce::Array<juce::Rectangle<int>> insets;
    struct Name { juce::Rectangle<int> box; juce::String words; };
    juce::Array<Name> names;
};

inline CatalogueArt artOf (const juce::String& symbol)
{
    CatalogueArt art;
    juce::StringArray lines;
    juce::File (TORVELL_SOURCE_DIR).getChildFile ("resources/images/catalogue.tsv").readLines (lines);
    for (const auto& line : lines)
    {
        const auto cols = juce::StringArray::fromTokens (line, "\t", {});
        if (cols.size() < 7 || cols[0] != "BinaryDataCommon" || cols[1] != symbol)
            continue;
        for (const auto& spec : juce::StringArray::fromTokens (cols[6], ";", {}))
        {
            const auto kind = spec.containsChar ('@') ? spec.upToFirstOccurrenceOf ("@", false, false) : juce::String();
            const auto v = juce::StringArray::fromTokens (spec.fromFirstOccurrenceOf ("@", false, false), ",", {});
            const auto all = juce::StringArray::fromTokens (spec, ",", {});
            if (kind.isEmpty() && all.size() == 4)
                art.insets.add ({ all[0].getIntValue(), all[1].getIntValue(), all[2].getIntValue(), all[3].getIntValue() });
            else if (kind == "text" && v.size() >= 7)
                art.names.add ({ { v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(), v[3].getIntValue() },
                                 v[6].replace ("_", " ") });
        }
    }
    return art;
}

/** The inset whose inside (its one-pixel border excluded), moved by shift,
    holds r, if any. */
inline std::optional<juce::Rectangle<int>> insetHolding (const CatalogueArt& art, juce::Rectangle<int> r,
                                                         juce::Point<int> shift)
{
    for (auto inset : art.insets)
        if (inset.translated (shift.x, shift.y).reduced (1).contains (r))
            return inset;
    return std::nullopt;
}
} // namespace UiTest
