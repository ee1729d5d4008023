#include "foundation/ZnCtrlMsg.h"

namespace
{
/** The message of a note on or off with the map's entry for its string
    (entryOf, called only for a string inside the map). */
template <typename EntryOf>
std::optional<juce::MidiMessage> midiOutWith (const ZnCtrlMsg& message, bool hasMap, int channelMapSize,
                                              EntryOf entryOf) noexcept
{
    const auto& ext = message.ext;
    if (! ext.showOnFretboard && ! ext.sendToMidiOut)
        return std::nullopt;

    const bool isOn = message.type == ZnCtrlMsg::noteOn;
    const bool isOff = message.type == ZnCtrlMsg::noteOff || message.type == ZnCtrlMsg::groupRelease;
    if (! isOn && ! isOff)
        return std::nullopt;

    // A note below the lowest string has playString -1; anything outside the
    // map goes out on channel 1 rather than reading past the table.
    int channel = 1;
    if (hasMap && ext.playString >= 0 && ext.playString < channelMapSize)
        channel = juce::jlimit (1, 16, entryOf (ext.playString) + 1);

    const auto key = uint8_t ((ext.note + ext.pitchShift) & 0x7F);
    const int rawVelocity = ext.midiOutVelocity >= 0 ? ext.midiOutVelocity : ext.velocity;
    const auto velocity = uint8_t (std::min (rawVelocity & 0xFF, 127));
    const auto status = uint8_t ((isOn ? 0x90 : 0x80) + channel - 1);

    return juce::MidiMessage (status, key, velocity);
}
} // namespace

std::optional<juce::MidiMessage> znMidiOutMessage (const ZnCtrlMsg& message,
                                                   const int* channelMap,
                                                   int channelMapSize) noexcept
{
    return midiOutWith (message, channelMap != nullptr, channelMapSize,
                        [channelMap] (int s) { return channelMap[s]; });
}

std::optional<juce::MidiMessage> znMidiOutMessage (const ZnCtrlMsg& message,
                                                   const std::atomic<int32_t>* channelMap,
                                                   int channelMapSize) noexcept
{
    return midiOutWith (message, channelMap != nullptr, channelMapSize,
                        [channelMap] (int s) { return (int) channelMap[s].load (std::memory_order_relaxed); });
}
