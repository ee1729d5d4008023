/*
 * Turns the catalogue text into ArtItem records row by row and stops at the first bad row, naming
 * its line in error. Rows accepted earlier stay in items, which is not cleared here, so a false
 * result can leave a partial list.
 */
#include "ArtCatalogue.h"

bool ArtCatalogue::read (const juce::File& file, juce::Array<ArtItem>& items, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "catalogue not found: " + file.getFullPathName();
        return false;
    }
    juce::StringArray lines;
    file.readLines (lines);
    juce::StringArray seen;
    int lineNo = 0;
    for (auto line : lines)
    {
        // Counted before the skip below, so blank and comment lines keep reported numbers in step
        // with the file.
        ++lineNo;
        line = line.trimEnd();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray cols;
        cols.addTokens (line, "\t", {});
        if (cols.size() < 6)
        {
            error = "line " + juce::String (lineNo) + ": expected at least 6 columns";
            return false;
        }
        // trimEnd also strips trailing tabs, so a row whose last optional columns are blank
        // arrives short.
        while (cols.size() < 9)
            cols.add ({});
        ArtItem item;
        item.group = cols[0].trim();
        item.symbol = cols[1].trim();
        item.width = cols[2].getIntValue();
        item.height = cols[3].getIntValue();
        item.frames = cols[4].getIntValue();
        item.style = cols[5].trim();
        item.glyph = cols[6].trim();
        item.accent = cols[7].trim();
        item.note = cols[8].trim();
        if ((item.group != "BinaryDataCommon" && item.group != "BinaryDataLocal")
            || ! item.symbol.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789"))
        {
            error = "line " + juce::String (lineNo) + ": bad group or symbol";
            return false;
        }
        // frames is tested against 1 before the modulo, so zero never divides. Height 96 with 4
        // frames gives 24 pixels each; 100 with 3 leaves 1 over and is refused.
        if (item.width < 1 || item.width > 4096 || item.height < 1 || item.height > 4096
            || item.frames < 1 || item.frames > 256 || item.height % item.frames != 0)
        {
            error = "line " + juce::String (lineNo) + ": bad size or frame count for " + item.symbol;
            return false;
        }
        const auto key = item.group + "::" + item.symbol;
        if (seen.contains (key))
        {
            error = "line " + juce::String (lineNo) + ": duplicate " + key;
            return false;
        }
        seen.add (key);
        items.add (item);
    }
    return true;
}
