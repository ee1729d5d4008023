#pragma once

// What the play-through targets share: one processor per process, built on
// the demo instrument with every note the players send, reset before each
// input so that an input renders the same whatever ran before it; the host's
// transport drawn from the input's first bytes; and the render, which aborts
// on a sample that is not finite, at the output or wherever the instrument
// silences one.
//
// Every play-through input starts with a transport block of 16 bytes; the
// file (tab, riff or state) is what follows it:
//   bytes 0..7   the play head's position in quarter notes at the first
//                block (a double, little-endian, taken as it is)
//   bytes 8..11  the tempo in beats per minute (a float, little-endian)
//   byte 12, 13  the time signature's numerator and denominator (signed)
//   byte 14      flags: bit 0 the host plays; bit 1 "T-Playback Toggle"
//                (the tab follows the host); bit 2 the player's own play
//                toggle ("T-Play Toggle", "R-Play Toggle") is switched on;
//                bit 3 the host gives no play head at all; bits 4..6 the
//                sample rate (hostRates); bit 7 the head reports no tempo
//                and no position
//   byte 15      the block size, 1 + the byte (1..256 frames)
// A shorter input is played with the transport of defaultTransport().
// While the host plays, the position moves on by each block's length at
// the tempo, as a host's does.
#include "FuzzSupport.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace torvellfuzz
{
constexpr size_t transportBytes = 16;
constexpr std::array<double, 8> hostRates { 44100.0, 48000.0, 96000.0, 22050.0, 88200.0, 32000.0, 192000.0, 8000.0 };

struct Transport
{
    double position = 0.0;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = true;
    bool following = false;
    bool playToggle = true;
    bool noPlayHead = false;
    bool reportsNothing = false;
    double sampleRate = 44100.0;
    int blockSize = 128;
};

/** The transport block at the start of data (data and size then point at
    what follows it), or the default transport for an input shorter than it. */
Transport takeTransport (const uint8_t*& data, size_t& size);

/** Builds the process's processor (and writes the instrument it plays on)
    once: the play-through targets' preparation, before their first input. */
void prepareProcessor();

/** The process's processor, rendering offline on the demo instrument,
    prepared for transport's rate and block size, every player stopped, its
    voices ended, the default state restored, every round robin and the
    shared random generator reset: the same for every input. */
Qel2AudioProcessor& resetProcessor (const Transport& transport);

/** Plays blocks blocks from the transport's position (see the header); a
    sample that is not finite aborts, at the output or wherever the render
    silences one (ZnInstrument::nonFiniteHandler). */
void render (Qel2AudioProcessor& processor, const Transport& transport, int blocks);

/** Reads a tab as the tab player's loader does, trying each file name's
    extension in turn (the first that gives a playable song is installed),
    and plays each playable track (at most maxTracksPlayed, fewer where a bar
    of each would not fit the input's time) with the tempo sync off and on,
    through the control module and the instrument. */
void playTab (const uint8_t* data, size_t size, std::initializer_list<const char*> fileNames);
constexpr int maxTracksPlayed = 4;

/** What one input may render in all: seconds of sound at its rate and
    blocks (a block of one frame costs about what one of 256 does). A few
    seconds of sound keep an input far below the fuzzers' 5 s under the
    sanitizers, and hold a bar at the slowest tempo a song commonly has. */
constexpr double maxSecondsPerInput = 4.0;
constexpr int maxBlocksPerInput = 2048;
/** The least one pass plays, whatever its bar. */
constexpr double minSecondsPerPass = 0.25;

/** The length in seconds of one bar of numerator/denominator at bpm beats
    (quarter notes) a minute, or 0 where these give no bar to play. */
double barSeconds (double bpm, int numerator, int denominator);

/** A bar at the host's tempo and time signature, or 0 when its head
    reports none. */
double hostBar (const Transport& transport);

/** How many of passes passes fit the input's time when each plays bar
    seconds (at least one). */
int passesThatFit (const Transport& transport, int passes, double bar);

/** The blocks of each of passes passes: bar seconds (one bar at the input's
    tempo), at least minSecondsPerPass, within the input's share. */
int blocksPerPass (const Transport& transport, int passes, double bar);
} // namespace torvellfuzz
