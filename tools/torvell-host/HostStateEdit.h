#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Edits a plug-in's current state chunk the way a host restore would
    deliver it: read the chunk, change the state XML, set the chunk back.
    Message thread, before rendering. Every function returns false with a
    one-line reason in error and leaves the plug-in's state unchanged on
    bad input. */
class HostStateEdit
{
public:
    /** "Tab-Path" = the tab file's full path and "T-Playback Toggle" = 1, so
        that host following starts the tab once the transport plays. */
    static bool loadTab (juce::AudioProcessor& plugin, const juce::File& tabFile, juce::String& error);

    /** Reads the ".briff" file through the plug-in's riff reader, as the
        plug-in loads a riff its browser names (folder and name, the reader's
        size limit): the riff read replaces the state's "Riff" child ("Path"
        the file's folder, "Name" its base name) and "R-Play Toggle" = 1. A
        file whose name the plug-in could not give (another extension, a name
        ending in "*") is refused. */
    static bool loadRiff (juce::AudioProcessor& plugin, const juce::File& riffFile, juce::String& error);

    /** The XML held in a chunk in the framework's container ("VC2!",
        little-endian length, text), the text the framework's hosting code
        reads from it (up to the length or the chunk's end, a closing NUL
        left out), read through the project's bounded reader; null when the
        chunk is not one or its text is refused. A state file reaches the
        plug-in only when this takes it: the framework's hosting code parses
        the same text again without bounds on its nesting or its time. */
    static std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk);

    /** The state XML held in a chunk (as chunkXml, its root "XRD_STATE"),
        or null when the chunk is not one. */
    static std::unique_ptr<juce::XmlElement> stateFromChunk (const juce::MemoryBlock& chunk);

    /** Sets the value of the "Parameter" child whose "Name" is name; false
        when there is none. */
    static bool setParameterValue (juce::XmlElement& state, const juce::String& name, const juce::String& value);

private:
    static std::unique_ptr<juce::XmlElement> readState (juce::AudioProcessor& plugin, juce::String& error);
    /** Sets state as the plug-in's chunk; false, with the reason in error,
        for a state the framework cannot write in its one-line format. */
    static bool writeState (juce::AudioProcessor& plugin, const juce::XmlElement& state, juce::String& error);
};
