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

/** The same for a document's bytes as they arrived (a host's state block, a
    file read into memory), checked before any string is made of them: a NUL
    or any byte that is not part of well-formed UTF-8 (a stray continuation
    byte, an overlong form, a surrogate, a sequence cut short), wherever it
    stands, refuses the whole document. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const void* utf8, size_t numBytes);

/** The root element's start tag alone (its name and attributes, without
    children) from the first bytes of a document, under the same checks over
    every byte given. When moreFollows (the bytes are a head cut from a longer
    file), a character whose last bytes fell past the cut is left out;
    otherwise such a character refuses the document like any other bad byte.
    Nullptr when the bytes hold no complete root start tag. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXmlRootTag (const void* utf8, size_t numBytes, bool moreFollows);

/** Whether the bytes are well-formed UTF-8 without a NUL, as the readers
    above require. */
bool znIsWellFormedUtf8 (const void* utf8, size_t numBytes);

/** Reads a file as text and parses it as above; nullptr when the file cannot
    be read or is larger than maxBytes. */
std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file,
                                                          juce::int64 maxBytes = 64 * 1024 * 1024);
