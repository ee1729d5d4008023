#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

/** The framework's container around a document's text (as copyXmlToBinary
    writes it): magic, length, text, a NUL. */
inline juce::MemoryBlock stateContainerOf (const std::string& text)
{
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int) text.size());
    block.write (text.data(), text.size());
    block.writeByte (0);
    return block.getMemoryBlock();
}

/** The instrument's own state in the host's chunk: the host wraps it in a
    "VST3PluginState" document whose "IComponent" text is the component's
    stream in base 64, the instrument's binary XML first, then the wrapper's
    own trailer. Returns the chunk with that state's text changed by edit (the
    document as the framework wrote it, its bytes as they stand), or an empty
    block when the chunk does not have that shape or edit returns false. */
inline juce::MemoryBlock withEditedStateText (const juce::MemoryBlock& chunk, const std::function<bool (std::string&)>& edit)
{
    auto outer = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock stream;
    if (! stream.fromBase64Encoding (component->getAllSubText().trim()) || stream.getSize() < 9)
        return {};
    const auto* bytes = static_cast<const char*> (stream.getData());
    const auto innerSize = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) + 9;
    if (innerSize > stream.getSize() || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return {};
    std::string text (bytes + 8, innerSize - 9);
    if (! edit (text))
        return {};
    auto newStream = stateContainerOf (text);
    newStream.append (bytes + innerSize, stream.getSize() - innerSize);
    component->deleteAllTextElements();
    component->addTextElement (newStream.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*outer, out);
    return out;
}

/** The chunk with the instrument's own state (see withEditedStateText) changed
    by edit, as the framework writes the changed element. */
inline juce::MemoryBlock withEditedState (const juce::MemoryBlock& chunk, const std::function<bool (juce::XmlElement&)>& edit)
{
    return withEditedStateText (chunk, [&edit] (std::string& text)
    {
        auto state = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        if (state == nullptr || ! edit (*state))
            return false;
        text = state->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
        return true;
    });
}

/** The instrument's own state in the host's chunk (see withEditedState), or null. */
inline std::unique_ptr<juce::XmlElement> instrumentState (const juce::MemoryBlock& chunk)
{
    std::unique_ptr<juce::XmlElement> found;
    withEditedState (chunk, [&found] (juce::XmlElement& state)
    {
        found = std::make_unique<juce::XmlElement> (state);
        return false;
    });
    return found;
}

/** The chunk with each named parameter's value of the instrument's state
    replaced (see withEditedState), or an empty block when the chunk does not
    have that shape or a name is not in the state. */
inline juce::MemoryBlock withValues (const juce::MemoryBlock& chunk, const std::map<juce::String, float>& values)
{
    return withEditedState (chunk, [&values] (juce::XmlElement& state)
    {
        int replaced = 0;
        for (auto* child : state.getChildWithTagNameIterator ("Parameter"))
            if (const auto it = values.find (child->getStringAttribute ("Name")); it != values.end())
            {
                child->setAttribute ("Value", juce::String (it->second));
                ++replaced;
            }
        return replaced == (int) values.size(); // a name the state does not carry: the case would test nothing
    });
}

/** The state's parameter values by name. */
inline juce::StringPairArray parameterValues (const juce::XmlElement& state)
{
    juce::StringPairArray values;
    for (auto* child : state.getChildWithTagNameIterator ("Parameter"))
        values.set (child->getStringAttribute ("Name"), child->getStringAttribute ("Value"));
    return values;
}
