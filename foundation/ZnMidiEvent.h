#pragma once

#include <cstdint>

/** One incoming 2- or 3-byte MIDI message for the engine, with its sample
    position in the current block. A plain value: copied, queued by value. */
struct ZnMidiEvent
{
    int32_t numBytes = 0;       // 2 or 3
    uint8_t status = 0;         // status byte with the channel bits cleared (0x80, 0x90, ... 0xE0)
    uint8_t channel = 0;        // 0..15
    uint8_t data1 = 0;          // key or controller number
    uint8_t data2 = 0;          // velocity or value; unused for 2-byte messages
    int32_t sampleOffset = 0;   // position within the current block
    uint8_t fromHost = 0;       // 1 for events from the host's MIDI buffer
    int32_t eventTag = -1;      // carried, never interpreted; -1 for host events

    /** Builds an event from raw MIDI bytes; returns false (and leaves the
        event alone) for anything that is not a 2- or 3-byte channel message. */
    static bool fromBytes (const uint8_t* bytes, int size, int32_t offset, bool host, ZnMidiEvent& out) noexcept
    {
        if ((size != 2 && size != 3) || bytes == nullptr || (bytes[0] & 0x80) == 0 || bytes[0] >= 0xF0)
            return false;
        out.numBytes = size;
        out.status = uint8_t (bytes[0] & 0xF0);
        out.channel = uint8_t (bytes[0] & 0x0F);
        out.data1 = bytes[1];
        if (size == 3)
            out.data2 = bytes[2];
        out.sampleOffset = offset;
        out.fromHost = host ? 1 : 0;
        out.eventTag = -1;
        return true;
    }
};
