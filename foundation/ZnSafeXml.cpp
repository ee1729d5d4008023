#include "foundation/ZnSafeXml.h"

std::unique_ptr<juce::XmlElement> znParseUntrustedXml (const juce::String& text)
{
    // Entity declarations and internal DTD subsets are the only ways a
    // document can pull in outside content or expand without bound.
    if (text.contains ("<!ENTITY") || text.contains ("<!entity"))
        return nullptr;

    const int doctype = text.indexOfIgnoreCase ("<!DOCTYPE");
    if (doctype >= 0)
    {
        const int close = text.indexOfChar (doctype, '>');
        const int subset = text.indexOfChar (doctype, '[');
        if (close < 0 || (subset >= 0 && subset < close))
            return nullptr;
    }

    // A document parsed from text has no input source, so an external DTD
    // named in a DOCTYPE line is never opened.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> znParseUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;
    return znParseUntrustedXml (file.loadFileAsString());
}
