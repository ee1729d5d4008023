#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What the processor takes from the host's transport: the play head's
    answer at the start of every block, and the sample rate of prepareToPlay.

    The host is outside input like a file: each value it reports has a range
    here, and one past its range counts as not reported (the default stands
    for it, as for a host that gives none). What the values drive: the
    position starts the players' clocks and is matched to the tab's bars, the
    tempo sets every clock's step and the delay's time, the time signature
    sets the host's bar length.

    The ranges, and why:
    - Tempo 1..999 bpm (else 120): the range a riff or a tab plays at
      (ZnRiff, ZnTabSong::maxTempo), and wider than the tempo range any host
      offers. A tempo of 0 or less stops every clock (or, for the clocks timed
      in milliseconds, fires them at every frame); a huge one makes a clock
      fire at every frame; NaN stops them for good.
    - Time signature: numerator 1..255 and denominator 1..256 (else 4/4, the
      two together): the widest signature a score is read with
      (ZnGPIFReader). The host's bar is numerator x 4 / denominator quarter
      notes, so it lies between 1/64 and 1020 quarter notes.
    - Position: -1e7..1e7 quarter notes (else 0). At the fastest tempo taken
      that is a week of playing either way; there a double still resolves a
      frame at the slowest tempo (3.5e-7 quarter notes at 48 kHz, some 190
      units of its last place), so a clock started there keeps time. A
      position far past it (below about -3.6e16 the bar count passes 2^53)
      has no musical meaning. Hosts report negative positions in a count-in;
      they stay within a few bars.
    - Playing and recording flags: as reported.
    - Sample rate (prepareToPlay): 8 kHz..768 kHz, the host rates the
      conversion chain serves (WavSRC), else 44.1 kHz. Also not finite: NaN
      or an overflowing conversion to int would be undefined.
    - Block size: the buffer each block brings is rendered whatever its
      length, in slices of the converter's block; the maximum block size
      prepareToPlay announces is not read.
    - Bar start, sample position, time in seconds, loop points, frame rate:
      not read.

    Audio thread (read) and any thread (sampleRate); nothing here allocates. */
struct ZnHostTransport
{
    static constexpr double minTempo = 1.0;
    static constexpr double maxTempo = 999.0;
    static constexpr double defaultTempo = 120.0;
    static constexpr int maxNumerator = 255;
    static constexpr int maxDenominator = 256;
    static constexpr double maxPosition = 1.0e7;   // quarter notes, either side of 0
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;
    static constexpr double defaultSampleRate = 44100.0;

    bool answered = false;   // the play head gave position information
    double bpm = defaultTempo;
    int numerator = 4;
    int denominator = 4;
    double position = 0.0;   // quarter notes
    bool playing = false;    // playing or recording

    /** The transport of a block: the defaults when there is no play head or
        it gives nothing, and each value reported within its range. */
    static ZnHostTransport read (juce::AudioPlayHead* head);
    static ZnHostTransport read (const juce::AudioPlayHead::PositionInfo& info) noexcept;

    /** The sample rate prepareToPlay takes: hostRate within its range, else
        the default. */
    static double sampleRate (double hostRate) noexcept;
};
