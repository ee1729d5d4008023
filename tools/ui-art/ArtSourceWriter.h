#pragma once

#include <juce_core/juce_core.h>

/** Writes one resource group as a header and a source file in the
    framework's binary-data form: for each item `extern const char* NAME;`
    and `const int NAMESize = N;` in namespace GROUP. Files are rewritten only
    when their text changes. */
struct ArtSourceWriter
{
    struct Entry
    {
        juce::String symbol;
        juce::MemoryBlock data;
    };

    static bool write (const juce::File& folder, const juce::String& group, const juce::Array<Entry>& entries,
                       juce::String& error);
};
