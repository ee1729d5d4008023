/*
 * Holds the fixed dark-theme colours and turns an item's accent text into a colour, a flag test or
 * neither. The same accent string serves both readers: accentOf compares it whole, while hasFlag
 * splits it at commas.
 */
#pragma once

#include "ArtCatalogue.h"

#include <juce_graphics/juce_graphics.h>

/** Colours and small helpers shared by the painter's source files. */
namespace ArtPalette
{
constexpr float kPi = juce::MathConstants<float>::pi;

namespace palette
{
inline const juce::Colour ink { 0xffc9ced6 };
inline const juce::Colour inkDim { 0xff8a929c };
inline const juce::Colour accent { 0xff00b0ec };
inline const juce::Colour accentDeep { 0xff006088 };
inline const juce::Colour raisedTop { 0xff3d434b };
inline const juce::Colour raisedBottom { 0xff2a2f35 };
inline const juce::Colour hoverTop { 0xff4a515a };
inline const juce::Colour hoverBottom { 0xff343a41 };
inline const juce::Colour pressedTop { 0xff1b1f23 };
inline const juce::Colour pressedBottom { 0xff23282d };
inline const juce::Colour edge { 0xff14171a };
// Alpha 0x33 is 20 percent, so this one lightens what lies beneath it; the other palette entries
// are opaque.
inline const juce::Colour highlight { 0x33ffffff };
inline const juce::Colour well { 0xff121417 };
inline const juce::Colour pageTop { 0xff272b31 };
inline const juce::Colour pageBottom { 0xff181b1f };
inline const juce::Colour red { 0xffe0483e };
} // namespace palette

// Names must match exactly; any other text, a comma list included, yields the fallback.
inline juce::Colour accentOf (const ArtItem& item, juce::Colour fallback)
{
    // The digits are ARGB, so alpha must be written out: 0x3ecf8e would give alpha 0 and draw
    // nothing.
    if (item.accent.startsWith ("0x"))
        return juce::Colour ((juce::uint32) item.accent.substring (2).getHexValue64());
    if (item.accent == "red")
        return palette::red;
    if (item.accent == "orange")
        return juce::Colour (0xffecb400);
    if (item.accent == "green")
        return juce::Colour (0xff3ecf8e);
    return fallback;
}

inline bool hasFlag (const ArtItem& item, const char* flag)
{
    // Whole tokens are compared, case included, and spaces around commas are not trimmed.
    return juce::StringArray::fromTokens (item.accent, ",", {}).contains (flag);
}

/** The embedded face at a height in pixels. */
inline juce::Font fontOf (juce::Typeface::Ptr face, float height)
{
    juce::Font font (face);
    font.setHeight (height);
    return font;
}
} // namespace ArtPalette
