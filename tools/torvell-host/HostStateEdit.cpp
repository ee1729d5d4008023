#include "HostStateEdit.h"

#include "foundation/ZnSafeXml.h"

#include <algorithm>

namespace
{
constexpr juce::int64 maxRiffBytes = 16 * 1024 * 1024;
constexpr const char* stateRoot = "XRD_STATE";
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

void HostStateEdit::writeState (juce::AudioProcessor& plugin, const juce::XmlElement& state)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);

    WrappedState wrapped;
    if (unwrap (plugin, wrapped) && wrapped.chunkBytes > 0)
    {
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
    writeState (plugin, *state);
    return true;
}

bool HostStateEdit::loadRiff (juce::AudioProcessor& plugin, const juce::File& riffFile, juce::String& error)
{
    auto riff = znParseUntrustedXmlFile (riffFile, maxRiffBytes);
    if (riff == nullptr || riff->getTagName() != "Riff")
    {
        error = "not a riff file: " + riffFile.getFullPathName();
        return false;
    }
    auto state = readState (plugin, error);
    if (state == nullptr)
        return false;

    riff->setAttribute ("Path", riffFile.getParentDirectory().getFullPathName());
    riff->setAttribute ("Name", riffFile.getFileNameWithoutExtension());
    if (auto* old = state->getChildByName ("Riff"))
        state->replaceChildElement (old, riff.release());
    else
        state->addChildElement (riff.release());
    if (! setParameterValue (*state, "R-Play Toggle", "1"))
    {
        error = "the plug-in state has no \"R-Play Toggle\"";
        return false;
    }
    writeState (plugin, *state);
    return true;
}
