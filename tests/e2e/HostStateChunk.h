#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>

/** The instrument's own state in the host's chunk: the host wraps it in a
    "VST3PluginState" document whose "IComponent" text is the component's
    stream in base 64, the instrument's binary XML first, then the wrapper's
    own trailer. Returns the chunk with that state changed by edit, or an
    empty block when the chunk does not have that shape or edit returns false. */
inline juce::MemoryBlock withEditedState (const juce::MemoryBlock& chunk, const std::function<bool (juce::XmlElement&)>& edit)
{
    auto outer = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock stream;
    if (! stream.fromBase64Encoding (component->getAllSubText().trim()) || stream.getSize() < 9)
        return {};
    const auto innerSize = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4) + 9;
    if (innerSize > stream.getSize())
        return {};
    auto state = juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) innerSize);
    if (state == nullptr || ! edit (*state))
        return {};

    juce::MemoryBlock newStream;
    juce::AudioProcessor::copyXmlToBinary (*state, newStream);
    newStream.append (static_cast<const char*> (stream.getData()) + innerSize, stream.getSize() - innerSize);
    component->deleteAllTextElements();
    component->addTextElement (newStream.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*outer, out);
    return out;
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
