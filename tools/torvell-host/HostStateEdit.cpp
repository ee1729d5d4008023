#include "HostStateEdit.h"

#include "foundation/ZnSafeXml.h"
#include "riffbox/ZnRiff.h"
#include "riffbox/ZnRiffFile.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr const char* stateRoot = "XRD_STATE";

/** Whether the framework (JUCE 7.0.5) can write xml in its single-line
    format, which the state's container uses: an element that follows a
    text node is written as if indented, and one with children, or with
    attributes long enough to wrap, then writes the format's line break,
    which is null (a crash in strlen). No element may follow text. */
bool writableOnOneLine (const juce::XmlElement& xml)
{
    std::vector<const juce::XmlElement*> pending { &xml };
    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        bool afterText = false;
        for (const auto* child : element->getChildIterator())
        {
            if (child->isTextElement())
            {
                afterText = true;
                continue;
            }
            if (afterText)
                return false;
            pending.push_back (child);
        }
    }
    return true;
}
} // namespace

namespace
{
/** The VST3 host side wraps the plug-in's chunk: an XML container whose
    "IComponent" child holds the component state (the plug-in's chunk, then
    the wrapper's own data) in the framework's base-64 form. */
struct WrappedState
{
    std::unique_ptr<juce::XmlElement> outer;
    juce::MemoryBlock component;
    size_t chunkBytes = 0;   // the plug-in's chunk at the start of component
};

bool unwrap (juce::AudioProcessor& plugin, WrappedState& wrapped)
{
    juce::MemoryBlock chunk;
    plugin.getStateInformation (chunk);
    wrapped.outer = HostStateEdit::chunkXml (chunk);
    if (wrapped.outer == nullptr)
        return false;
    if (wrapped.outer->getTagName() == stateRoot)
        return true;   // an unwrapped chunk: the state itself
    auto* component = wrapped.outer->getChildByName ("IComponent");
    if (component == nullptr || ! wrapped.component.fromBase64Encoding (component->getAllSubText()))
        return false;
    const auto& data = wrapped.component;
    if (data.getSize() < 9)
        return false;
    wrapped.chunkBytes = 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + 4);
    return wrapped.chunkBytes <= data.getSize();
}
} // namespace

std::unique_ptr<juce::XmlElement> HostStateEdit::chunkXml (const juce::MemoryBlock& chunk)
{
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    const size_t size = chunk.getSize();
    if (size < 9 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)   // "VC2!"
        return nullptr;
    // The framework takes the length as a signed count, and reads no further
    // than the chunk's end, nor past a NUL (one closing the text is kept by
    // some writers inside the length).
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;
    auto available = std::min ((size_t) length, size - 8);
    if (bytes[8 + available - 1] == 0)
        --available;
    return znParseUntrustedXml (bytes + 8, available);
}

std::unique_ptr<juce::XmlElement> HostStateEdit::stateFromChunk (const juce::MemoryBlock& chunk)
{
    auto xml = chunkXml (chunk);
    if (xml == nullptr || xml->getTagName() != stateRoot)
        return nullptr;
    return xml;
}

bool HostStateEdit::setParameterValue (juce::XmlElement& state, const juce::String& name, const juce::String& value)
{
    for (auto* child : state.getChildWithTagNameIterator ("Parameter"))
        if (child->getStringAttribute ("Name") == name)
        {
            child->setAttribute ("Value", value);
            return true;
        }
    return false;
}


std::unique_ptr<juce::XmlElement> HostStateEdit::readState (juce::AudioProcessor& plugin, juce::String& error)
{
    WrappedState wrapped;
    std::unique_ptr<juce::XmlElement> state;
    if (unwrap (plugin, wrapped))
    {
        if (wrapped.chunkBytes == 0)
            state = std::move (wrapped.outer);
        else
            state = stateFromChunk (juce::MemoryBlock (wrapped.component.getData(), wrapped.chunkBytes));
    }
    if (state == nullptr || state->getTagName() != stateRoot)
    {
        error = "the plug-in gave no readable state";
        return nullptr;
    }
    return state;
}

bool HostStateEdit::writeState (juce::AudioProcessor& plugin, const juce::XmlElement& state, juce::String& error)
{
    if (! writableOnOneLine (state))
    {
        error = "the plug-in's state holds an element after text, which the framework cannot write";
        return false;
    }
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);

    WrappedState wrapped;
    if (unwrap (plugin, wrapped) && wrapped.chunkBytes > 0)
    {
        if (! writableOnOneLine (*wrapped.outer))
        {
            error = "the host's state holds an element after text, which the framework cannot write";
            return false;
        }
        // The new plug-in chunk, then the wrapper's own data unchanged.
        juce::MemoryBlock component (chunk);
        component.append (static_cast<const char*> (wrapped.component.getData()) + wrapped.chunkBytes,
                          wrapped.component.getSize() - wrapped.chunkBytes);
        auto* child = wrapped.outer->getChildByName ("IComponent");
        child->deleteAllTextElements();
        child->addTextElement (component.toBase64Encoding());
        chunk.reset();
        juce::AudioProcessor::copyXmlToBinary (*wrapped.outer, chunk);
    }
    plugin.setStateInformation (chunk.getData(), (int) chunk.getSize());
    return true;
}

bool HostStateEdit::loadTab (juce::AudioProcessor& plugin, const juce::File& tabFile, juce::String& error)
{
    if (! tabFile.existsAsFile())
    {
        error = "no such tab file: " + tabFile.getFullPathName();
        return false;
    }
    auto state = readState (plugin, error);
    if (state == nullptr)
        return false;

    auto* tabPath = state->getChildByName ("Tab-Path");
    if (tabPath == nullptr)
        tabPath = state->createNewChildElement ("Tab-Path");
    tabPath->setAttribute ("Value", tabFile.getFullPathName());
    if (! setParameterValue (*state, "T-Playback Toggle", "1"))
    {
        error = "the plug-in state has no \"T-Playback Toggle\"";
        return false;
    }
    return writeState (plugin, *state, error);
}

bool HostStateEdit::loadRiff (juce::AudioProcessor& plugin, const juce::File& riffFile, juce::String& error)
{
    // Read as the plug-in's riff browser reads one: the riff reader takes the
    // file that a folder and a name give, and the state gets the riff read,
    // in the form the plug-in writes its riff into its state; the file's
    // document itself never reaches the state.
    ZnRiff given;
    given.path = riffFile.getParentDirectory().getFullPathName();
    given.name = riffFile.getFileNameWithoutExtension();
    if (ZnRiffFile::riffFile (given) != riffFile)
    {
        error = "not a riff file name (NAME" + juce::String (ZnRiffFile::fileExtension) + "): " + riffFile.getFullPathName();
        return false;
    }
    if (! riffFile.existsAsFile())
    {
        error = "no such riff file: " + riffFile.getFullPathName();
        return false;
    }
    ZnRiff riff;
    if (! ZnRiffFile::loadRiff (riff, given))
    {
        error = "not a riff file: " + riffFile.getFullPathName();
        return false;
    }
    auto state = readState (plugin, error);
    if (state == nullptr)
        return false;

    auto element = ZnRiffFile::createStateRiffXml (riff);
    if (auto* old = state->getChildByName ("Riff"))
        state->replaceChildElement (old, element.release());
    else
        state->addChildElement (element.release());
    if (! setParameterValue (*state, "R-Play Toggle", "1"))
    {
        error = "the plug-in state has no \"R-Play Toggle\"";
        return false;
    }
    return writeState (plugin, *state, error);
}
