#pragma once

#include <juce_graphics/juce_graphics.h>

/** A font named by family, style and height, resolved once, at construction,
    into a slot of the embedded font catalogue (0..8) or into a system font
    (-1).

    Catalogue slots (family, style): 0 DINPro Regular, 1 DINPro Medium,
    2 DINPro Bold, 3 Helvetica Regular, 4 Helvetica Bold,
    5 HelveticaNeue LT 67 MdCn Regular, 6 FZHei-B01T Regular,
    7 FZDaHei-B02T Regular, 8 DizozAzuziTab (any style). The slots hold free
    stand-in faces embedded at build time; the names above are the keys the
    program uses.

    A name outside the catalogue is checked against the system's font lists;
    when the family or its style is missing the info becomes
    ("STHeiTi", "Light", 13). Construction with a catalogue name never
    touches the system lists, so the predefined statics are safe to build at
    load time. Thread: construction anywhere; getFont() is safe from any
    thread (the catalogue is built once, then only read). */
class ZnFontInfo
{
public:
    static constexpr int numCatalogueSlots = 9;

    ZnFontInfo (const juce::String& family, const juce::String& style, float height);

    /** A new font for this info: the cached catalogue face at this info's
        height, or the system font (family, style, height). The first call in
        the process builds all nine catalogue faces. */
    juce::Font getFont() const;

    const juce::String& getFamily() const noexcept { return family; }
    const juce::String& getStyle() const noexcept { return style; }
    float getHeight() const noexcept { return height; }
    /** 0..8 for a catalogue slot, -1 for a system font. */
    int getFontIndex() const noexcept { return fontIndex; }

    /** The catalogue typeface of a slot (null for a bad index). Builds the
        catalogue on first use. */
    static juce::Typeface::Ptr getCatalogueTypeface (int index);

    /** The catalogue slot whose family (and, for slots 0..7, style) is
        exactly the given pair, or -1. */
    static int findCatalogueSlot (const juce::String& family, const juce::String& style);

    /** The catalogue slot that draws a font named by family and style, never
        a system font: a catalogue name; else the family name an embedded face
        carries itself (the bold face of that family for a bold style); else,
        for any other name (Arial, Helvetica Neue, the framework's default
        sans-serif, ...), the Liberation Sans face of slot 3, or slot 4 for a
        bold style. */
    static int findEmbeddedSlot (const juce::String& family, const juce::String& style);

    /** The embedded typeface that draws font (see findEmbeddedSlot); null
        only when the catalogue could not be built. */
    static juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font);

private:
    juce::String family;
    juce::String style;
    float height;
    int fontIndex = -1;
};
