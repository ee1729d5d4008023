/*
 * Pins the defaults of a fresh control message, the rule that turns a control message into a
 * MIDI-out message, and the parsing of raw MIDI bytes into events. The MIDI-out rule runs from a
 * table: each row fills a new message, converts it with a channel map and compares the three raw
 * bytes. The event test goes the other way, from bytes to fields, and also checks which inputs are
 * refused.
 */
#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"

#include <gtest/gtest.h>

TEST (ZnCtrlMsg, FreshMessage)
{
    const ZnCtrlMsg m;
    EXPECT_EQ (m.type, ZnCtrlMsg::fresh);
    // The number is pinned beside the name because the table of the next test gives message types
    // as plain numbers.
    EXPECT_EQ (m.type, 30);
    const auto& e = m.ext;
    // -1 marks these as not set, since 0 would be a valid note, string or velocity.
    for (int v : { e.articulation, e.auxId, e.note, e.playedNote, e.velocity, e.midiOutVelocity,
                   e.string, e.fret, e.playString, e.playFret })
        EXPECT_EQ (v, -1);
    EXPECT_EQ (e.pitchShift, 0);
    for (bool b : { e.showOnFretboard, e.sendToMidiOut, e.followsPitchBend, e.followsModulation, e.buzzOn, e.noNoises })
        EXPECT_FALSE (b);
    EXPECT_EQ (e.attackExtra, 0.0f);
    EXPECT_TRUE (e.allowFastRelease);
    EXPECT_FALSE (m.preProcessed);

    const auto& x = e.expression;
    EXPECT_EQ (x.measure, -1);
    EXPECT_EQ (x.beat, -1);
    EXPECT_EQ (x.int2, 0);
    EXPECT_EQ (x.int3, 0);
    EXPECT_EQ (x.float0, -1.0f);
    EXPECT_FALSE (x.flag0);
    EXPECT_EQ (x.float1, 1.0f);
    EXPECT_EQ (x.float2, -1.0f);
    EXPECT_EQ (x.float3, -1.0f);
    EXPECT_FALSE (x.keepsExpression);
}

TEST (ZnCtrlMsg, MidiOutRule)
{
    // Entries are channels counted from 0, indexed by playString. 20 and -3 lie outside 0 to 15
    // and come out as 15 and 0, the low half of the status bytes 0x9F and 0x80.
    const int map[4] = { 0, 1, 20, -3 };

    struct Case
    {
        const char* what;
        int type;
        bool shown, sent;
        int note, shift, velocity, outVelocity, playString;
        const int* channelMap;
        bool written;
        int status, key, vel;
    };
    // Key is note plus shift, kept to 7 bits: 120 + 12 = 132 gives 4. Velocity is first cut to its
    // low byte and then capped at 127, so 300 gives 44 but 200 gives 127. An outVelocity of -1
    // leaves the choice to velocity. Rows that write nothing hold zeros in the last three columns,
    // which are not compared.
    const Case cases[] = {
        { "note-on, velocity used", 0, true, false, 40, 0, 100, -1, 0, map, true, 0x90, 40, 100 },
        { "MIDI-out velocity wins", 0, false, true, 40, 2, 100, 30, 1, map, true, 0x91, 42, 30 },
        { "velocity 200 capped", 0, true, false, 40, 0, 200, -1, 0, map, true, 0x90, 40, 127 },
        { "low byte of 300 is 44", 0, true, false, 40, 0, 300, -1, 0, map, true, 0x90, 40, 44 },
        { "map entry 20 gives channel 16", 0, true, false, 40, 0, 90, -1, 2, map, true, 0x9F, 40, 90 },
        { "negative entry gives channel 1", 1, true, false, 40, 0, 90, -1, 3, map, true, 0x80, 40, 90 },
        { "group release is a note-off", 3, true, false, 45, 0, 64, -1, 1, map, true, 0x81, 45, 64 },
        { "low note with playString -1", 0, true, false, 20, 0, 90, -1, -1, map, true, 0x90, 20, 90 },
        { "playString past the map", 0, true, false, 20, 0, 90, -1, 9, map, true, 0x90, 20, 90 },
        { "no map: channel 1", 0, true, false, 50, 0, 90, -1, 2, nullptr, true, 0x90, 50, 90 },
        { "key masked to 7 bits", 0, true, false, 120, 12, 90, -1, 0, map, true, 0x90, 4, 90 },
        { "unflagged note writes nothing", 0, false, false, 40, 0, 100, -1, 0, map, false, 0, 0, 0 },
        { "release all writes nothing", 4, true, true, 40, 0, 100, -1, 0, map, false, 0, 0, 0 },
        { "fresh writes nothing", 30, true, true, 40, 0, 100, -1, 0, map, false, 0, 0, 0 },
        { "end without release writes nothing", 2, true, true, 40, 0, 100, -1, 0, map, false, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // A new message for each row keeps the fields the table does not name at their defaults.
        ZnCtrlMsg m;
        m.type = c.type;
        m.ext.showOnFretboard = c.shown;
        m.ext.sendToMidiOut = c.sent;
        m.ext.note = c.note;
        m.ext.pitchShift = c.shift;
        m.ext.velocity = c.velocity;
        m.ext.midiOutVelocity = c.outVelocity;
        m.ext.playString = c.playString;
        // The 4 is the number of entries in map. It makes playString 9 fall outside, and that row
        // expects channel 1.
        const auto out = znMidiOutMessage (m, c.channelMap, 4);
        // This must stop the test on a mismatch, because the lines below read through out.
        ASSERT_EQ (out.has_value(), c.written) << c.what;
        if (! out)
            continue;
        ASSERT_EQ (out->getRawDataSize(), 3) << c.what;
        EXPECT_EQ (out->getRawData()[0], c.status) << c.what;
        EXPECT_EQ (out->getRawData()[1], c.key) << c.what;
        EXPECT_EQ (out->getRawData()[2], c.vel) << c.what;
    }
}

TEST (ZnMidiEvent, OnlyTwoAndThreeByteChannelMessagesBecomeEvents)
{
    // 0x93 holds the kind of message in its high half and the channel, counted from 0, in its low
    // half: they come apart as 0x90 and 3.
    const uint8_t noteOn[] = { 0x93, 60, 100 };
    ZnMidiEvent e;
    ASSERT_TRUE (ZnMidiEvent::fromBytes (noteOn, 3, 17, true, e));
    EXPECT_EQ (e.numBytes, 3);
    EXPECT_EQ (e.status, 0x90);
    EXPECT_EQ (e.channel, 3);
    EXPECT_EQ (e.data1, 60);
    EXPECT_EQ (e.data2, 100);
    EXPECT_EQ (e.sampleOffset, 17);
    EXPECT_EQ (e.fromHost, 1);
    EXPECT_EQ (e.eventTag, -1);

    const uint8_t program[] = { 0xC1, 5 };
    ZnMidiEvent p;
    ASSERT_TRUE (ZnMidiEvent::fromBytes (program, 2, 0, false, p));
    EXPECT_EQ (p.status, 0xC0);
    EXPECT_EQ (p.data2, 0) << "a 2-byte message leaves data2 alone";

    const uint8_t sysex[] = { 0xF0, 1, 0xF7 };
    const uint8_t running[] = { 60, 100 };
    const uint8_t four[] = { 0x90, 1, 2, 3 };
    // The four refusals share one event, so numBytes still being 0 at the end covers them
    // together. In turn they are a system message of an allowed length, bytes that begin with data
    // instead of a status, a message too long and one cut to its status byte.
    ZnMidiEvent untouched;
    EXPECT_FALSE (ZnMidiEvent::fromBytes (sysex, 3, 0, true, untouched));
    EXPECT_FALSE (ZnMidiEvent::fromBytes (running, 2, 0, true, untouched));
    EXPECT_FALSE (ZnMidiEvent::fromBytes (four, 4, 0, true, untouched));
    EXPECT_FALSE (ZnMidiEvent::fromBytes (noteOn, 1, 0, true, untouched));
    EXPECT_EQ (untouched.numBytes, 0);
}
