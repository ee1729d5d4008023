#pragma once

#include "engine/ZnPackedWavFile.h"

#include <cstdint>
#include <vector>

/** Synthesises the recordings of the demo instrument: plucked bass-string
    notes from decaying inharmonic partials with pluck noise and a body
    resonance, and the noises that go with them. Deterministic: the same
    request and seed give the same frames on every machine (double-precision
    arithmetic only, no library random generator). */
class PluckSynth
{
public:
    enum class Kind
    {
        sustain, mutedLoud, mutedSoft, harmonic, hammer, slideUp, slideDown, slideIn, slideOut,
        slap, pop, fretNoise, releaseNoise, buzz, knock, scrape
    };

    struct Request
    {
        Kind kind = Kind::sustain;
        double frequency = 41.2;   // Hz of the note's fundamental
        double level = 0.8;        // peak amplitude, 0..1
        double brightness = 1.0;   // 0.3 soft .. 1.5 bright
        int numFrames = 4096;
        int numChannels = 1;       // 2: body microphone left, ambience right
        uint64_t seed = 1;
        /** Frame where a sustain loop starts, or -1. Up to a little before
            it the partials decay as a plucked string's do; from there they
            hold their level, the pluck noise has died away
            and the body colours the partials without ringing; the
            fundamental is taken exactly as given (no detune, no stretched
            partials). A loop of whole periods of `frequency` then repeats
            without a seam. */
        int loopStart = -1;
    };

    static constexpr double sampleRate = 44100.0;   // of every recording
    /** Frames of the fade-in against clicks at the start of every recording. */
    static constexpr int fadeInFrames = 88;
    /** A looped recording holds steady from this many frames before its loop
        start: the player's loop crossfade and a margin in which the ambience
        channel settles. */
    static constexpr int holdLead = ZnPackedWavFile::crossfadeFrames + 128;
    /** The earliest loop start whose crossfade reads steady frames only. */
    static constexpr int earliestLoopStart = fadeInFrames + holdLead;

    /** Interleaved frames in -1..1, numFrames x numChannels values. */
    static std::vector<double> render (const Request& request);

    /** A 64-bit mix of the values, used to derive per-sample seeds. */
    static uint64_t mix (uint64_t a, uint64_t b);
};
