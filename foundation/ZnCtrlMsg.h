#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include <juce_audio_basics/juce_audio_basics.h>

/** Values written by the riff and tab players and carried unchanged by the
    engine and the control module. The tab transport command 20 carries its
    target measure and beat in the first two integers. */
struct ZnCtrlExpression
{
    int32_t measure = -1;
    int32_t beat = -1;
    int32_t int2 = 0;
    int32_t int3 = 0;
    float float0 = -1.0f;
    bool flag0 = false;
    float float1 = 1.0f;
    float float2 = -1.0f;
    float float3 = -1.0f;
    /** Read by the control module together with noNoises when it decides
        whether the voice follows pitch bend and modulation. */
    bool keepsExpression = false;
};

/** The body of an engine message, also the control module's record of every
    sounding note. Default-constructed, it is the body of a fresh message. */
struct ZnCtrlExt
{
    int32_t articulation = -1;     // sample group id; -1: the control module chooses
    int32_t auxId = -1;            // carried unchanged
    int32_t note = -1;             // note used for the sample lookup (0 for noise samples)
    int32_t playedNote = -1;       // key that started the note when it differs from the sounding pitch
    int32_t velocity = -1;         // 0..127
    int32_t midiOutVelocity = -1;  // -1: use velocity
    int32_t pitchShift = 0;        // semitones added to note for the sounding pitch
    int32_t string = -1;           // requested string 0..3 (0 lowest); -1: the control module chooses
    int32_t fret = -1;             // requested fret; -1: the control module chooses
    int32_t playString = -1;       // string on which the note sounds
    int32_t playFret = -1;         // fret on which the note sounds, capo included
    bool showOnFretboard = false;
    bool sendToMidiOut = false;
    bool followsPitchBend = false;
    bool followsModulation = false;
    bool buzzOn = false;
    bool noNoises = false;
    uint8_t spare[2] {};
    float attackExtra = 0.0f;      // seconds added to the attack (fade-in)
    bool allowFastRelease = true;
    ZnCtrlExpression expression;
};

/** An engine note or command message: a type and a body. */
struct ZnCtrlMsg
{
    enum Type : int32_t
    {
        noteOn = 0,
        noteOff = 1,
        endWithoutRelease = 2,
        groupRelease = 3,
        releaseAll = 4,
        fastReleaseAll = 5,
        riffPlayOn = 11,
        riffPlayOff = 12,
        tabTransportFirst = 18,
        tabTransportLast = 26,
        fresh = 30
    };

    int32_t type = fresh;
    ZnCtrlExt ext;
    /** The control module has already shaped this message; whoever delivers
        it skips processCtrlMsg. */
    bool preProcessed = false;
};

/** The MIDI-out rule for one message.

    Only note-ons (type 0) and note-offs (types 1 and 3) of a message flagged
    showOnFretboard or sendToMidiOut are written. The channel is
    channelMap[playString] + 1 limited to 1..16, or 1 without a map or when
    playString lies outside the map; the key is (note + pitchShift) & 127; the
    velocity is midiOutVelocity when it is 0 or more, else velocity, taken as
    its low byte and limited to 127.

    Real-time safe: a 3-byte juce::MidiMessage is stored inline. */
std::optional<juce::MidiMessage> znMidiOutMessage (const ZnCtrlMsg& message,
                                                   const int* channelMap,
                                                   int channelMapSize) noexcept;

/** The same with a map whose entries another thread may change meanwhile
    (the settings' string channel table): each entry is read once, relaxed. */
std::optional<juce::MidiMessage> znMidiOutMessage (const ZnCtrlMsg& message,
                                                   const std::atomic<int32_t>* channelMap,
                                                   int channelMapSize) noexcept;
