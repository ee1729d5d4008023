/*
 * Resolves a family and style pair to one of nine embedded faces or to a system font, and hands
 * out fonts at a chosen height. A static table pairs each key with its font data; a helper built
 * on first use turns that table into parallel lists of typefaces and fonts, both indexed by slot.
 * Constructing an info with a catalogue name only compares strings, while getFont and the typeface
 * lookups trigger the build. The constructor settles fontIndex, and getFont follows it to a cached
 * face or a system font.
 */
#include "ui/ZnFontInfo.h"

#include "resources/BinaryDataFont.h"

#include <array>

namespace
{
struct CatalogueRow
{
    const char* family;
    const char* style;
    const char* const* data;
    int size;
};

// Slot order is the font index; data pointers are taken at use, never at
// static initialisation.
const std::array<CatalogueRow, ZnFontInfo::numCatalogueSlots>& catalogueRows()
{
    static const std::array<CatalogueRow, ZnFontInfo::numCatalogueSlots> rows { {
        { "DINPro", "Regular", &BinaryDataFont::temp_binary_data_3, BinaryDataFont::temp_binary_data_3Size },
        { "DINPro", "Medium", &BinaryDataFont::temp_binary_data_2, BinaryDataFont::temp_binary_data_2Size },
        { "DINPro", "Bold", &BinaryDataFont::temp_binary_data_1, BinaryDataFont::temp_binary_data_1Size },
        { "Helvetica", "Regular", &BinaryDataFont::temp_binary_data_8, BinaryDataFont::temp_binary_data_8Size },
        { "Helvetica", "Bold", &BinaryDataFont::temp_binary_data_7, BinaryDataFont::temp_binary_data_7Size },
        { "HelveticaNeue LT 67 MdCn", "Regular", &BinaryDataFont::temp_binary_data_9, BinaryDataFont::temp_binary_data_9Size },
        { "FZHei-B01T", "Regular", &BinaryDataFont::temp_binary_data_6, BinaryDataFont::temp_binary_data_6Size },
        { "FZDaHei-B02T", "Regular", &BinaryDataFont::temp_binary_data_5, BinaryDataFont::temp_binary_data_5Size },
        { "DizozAzuziTab", "", &BinaryDataFont::temp_binary_data_0, BinaryDataFont::temp_binary_data_0Size },
    } };
    return rows;
}

/** The process-wide catalogue: nine typefaces and fonts, built once. */
struct ZnFontHelper
{
    ZnFontHelper()
    {
        for (const auto& row : catalogueRows())
        {
            auto face = juce::Typeface::createSystemTypefaceFor (*row.data, (size_t) row.size);
            // A face that fails to load is still pushed as null, so the list index stays equal to
            // the slot number.
            typefaces.push_back (face);
            // A default font fills the place of a missing face, which keeps both lists the same
            // length.
            fonts.push_back (face != nullptr ? juce::Font (face) : juce::Font());
        }
    }

    std::vector<juce::Typeface::Ptr> typefaces;
    std::vector<juce::Font> fonts;
};

ZnFontHelper& ftHelper()
{
    static ZnFontHelper helper;   // thread-safe one-time build
    return helper;
}
} // namespace

int ZnFontInfo::findCatalogueSlot (const juce::String& fam, const juce::String& sty)
{
    const auto& rows = catalogueRows();
    // Slots 0..7 need family and style to match exactly, case included: ("DINPro", "Bold") gives
    // 2, ("DINPro", "bold") gives -1. Slot 8 is matched by family alone.
    for (int i = 0; i < 8; ++i)
        if (fam == rows[(size_t) i].family && sty == rows[(size_t) i].style)
            return i;
    return fam == rows[8].family ? 8 : -1;
}

int ZnFontInfo::findEmbeddedSlot (const juce::String& fam, const juce::String& sty)
{
    const int slot = findCatalogueSlot (fam, sty);
    if (slot >= 0)
        return slot;

    const bool bold = sty.containsIgnoreCase ("Bold");
    int familySlot = -1;
    for (int i = 0; i < numCatalogueSlots; ++i)
    {
        // This pass compares the names stored in the faces themselves, which may differ from the
        // table's keys, and ignores case.
        const auto face = getCatalogueTypeface (i);
        if (face == nullptr || ! face->getName().equalsIgnoreCase (fam))
            continue;
        if (face->getStyle().equalsIgnoreCase (sty))
            return i;
        // The first face of the family is kept as a fallback; for a bold request a later bold face
        // replaces it. The loop goes on because an exact style may still follow.
        if (familySlot < 0 || (bold && face->getStyle().containsIgnoreCase ("Bold")))
            familySlot = i;
    }
    if (familySlot >= 0)
        return familySlot;
    return bold ? 4 : 3;
}

juce::Typeface::Ptr ZnFontInfo::findEmbeddedTypeface (const juce::Font& font)
{
    return getCatalogueTypeface (findEmbeddedSlot (font.getTypefaceName(), font.getTypefaceStyle()));
}

ZnFontInfo::ZnFontInfo (const juce::String& familyIn, const juce::String& styleIn, float heightIn)
    : family (familyIn), style (styleIn), height (heightIn)
{
    fontIndex = findCatalogueSlot (family, style);
    if (fontIndex >= 0)
        return;

    bool found = false;
    for (const auto& name : juce::Font::findAllTypefaceNames())
    {
        if (! name.equalsIgnoreCase (family))
            continue;
        for (const auto& s : juce::Font::findAllTypefaceStyles (name))
            found = found || s.equalsIgnoreCase (style);
        // Only the first family that matches is searched for the style.
        break;
    }
    if (! found)
    {
        // The fallback replaces the requested height too, and fontIndex stays -1, so getFont
        // builds a system font from these values.
        family = "STHeiTi";
        style = "Light";
        height = 13.0f;
    }
}

juce::Font ZnFontInfo::getFont() const
{
    auto& helper = ftHelper();
    // As unsigned, -1 becomes a huge number, so one comparison rejects both negative and too large
    // indexes.
    if ((unsigned int) fontIndex < (unsigned int) numCatalogueSlots)
    {
        // Works on a copy, so the height set here does not reach the cached font.
        auto font = helper.fonts[(size_t) fontIndex];
        font.setHeight (height);
        return font;
    }
    return juce::Font (family, style, height);
}

juce::Typeface::Ptr ZnFontInfo::getCatalogueTypeface (int index)
{
    if ((unsigned int) index >= (unsigned int) numCatalogueSlots)
        return nullptr;
    return ftHelper().typefaces[(size_t) index];
}
