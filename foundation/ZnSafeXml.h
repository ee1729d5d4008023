#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML that came from outside (settings, presets, riffs, tuning
    files, databases, host state) without document type definitions or
    entities: a document that declares a DTD with an internal subset or any
    entity is refused, and nothing outside the text is ever opened.

    Returns nullptr on malformed or refused input. Any thread but the audio
    thread (it allocates). */
std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const juce::String& text);

/** Reads a file as text and parses it as above; nullptr when the file cannot
    be read or is larger than maxBytes. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file,
                                                          juce::int64 maxBytes = 64 * 1024 * 1024);
