#pragma once

#include <juce_core/juce_core.h>

/** One image to draw: where it goes, its pixel size and frame layout, and
    how it looks. */
struct ArtItem
{
    juce::String group;      // "BinaryDataCommon" or "BinaryDataLocal"
    juce::String symbol;     // e.g. "temp_binary_data_462"
    int width = 0;
    int height = 0;          // whole image; frames are stacked vertically
    int frames = 1;
    juce::String style;      // painter, e.g. "button", "knob", "page"
    juce::String glyph;      // picture on it, e.g. "play", "t:PM"
    juce::String accent;     // optional colour (ARGB hex) or variant
    juce::String note;       // what it is, for the contact sheet
};

/** Reads the tab-separated catalogue: one item per line, '#' comments.
    Columns: group, symbol, width, height, frames, style, glyph, accent, note.
    Bounds-checked: sizes 1..4096, frames 1..256 dividing the height. */
struct ArtCatalogue
{
    static bool read (const juce::File& file, juce::Array<ArtItem>& items, juce::String& error);
};
