#pragma once

#include <juce_core/juce_core.h>

/** Second base of the players whose content can be dragged into the host as
    a standard MIDI file (the riff sequencer, the tab player). */
class ZnFileExporter
{
public:
    virtual ~ZnFileExporter() = default;

    /** Message thread. Writes the export file now from the exporter's current
        data, replacing an earlier file of the same name, and returns its full
        path; returns an empty string when there is nothing to export or the
        file could not be written (then no file of that name was changed). */
    virtual juce::String generateFile() = 0;
};
