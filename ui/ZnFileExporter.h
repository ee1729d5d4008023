#pragma once

#include <juce_core/juce_core.h>

/** Something that writes a standard MIDI file to drag to the host (the riff
    player, the tab player). */
class ZnFileExporter
{
public:
    virtual ~ZnFileExporter() = default;
    /** Writes the file in the maker folder's drag-out folder, replacing an
        older one of the same name; returns its full path, or an empty text
        when nothing was written. Message thread. */
    virtual juce::String generateFile() = 0;
};
