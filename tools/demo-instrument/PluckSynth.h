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
        sustain, accent, mutedLoud, mutedSoft, harmonic, hammer, slideUp, slideDown, slideIn, slideOut,
        slap, pop, fretNoise, releaseNoise, buzz, knock, scrape
    };

    /** Which recording of a pluck: the microphones' (the string through the
        instrument's body, reaching the microphone microphoneLatencyFrames
        after the pickup; a second channel holds the ambience microphone's
        take of the room, which hears the pluck later and diffusely and is
        uncorrelated with the body's) or the DI box's
        (the pickup's signal: no body, no ambience, a little brighter). Both
        takes of one request come from one pluck: the same partials with the
        same phases and envelopes, and the same gain. */
    enum class Take
    {
        microphones,
        directInput
    };

    struct Request
    {
        Kind kind = Kind::sustain;
        Take take = Take::microphones;
        double frequency = 41.2;   // Hz of the note's fundamental
        /** A noise's peak amplitude, 0..1. A pitched kind's loudness: the RMS
            of the mean of the body channel and the DI take, lined up as the
            plug-in's DI delay lines them up (its default mix adds the two in
            phase), over levelLength frames from frame levelFrom of the
            microphones' take; both takes get the same gain. Either way no
            frame of either take exceeds peakCeiling. */
        double level = 0.8;
        int levelFrom = 0;
        int levelLength = 15435;   // 0.35 s, the part of a note heard first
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
    /** Frames the sound takes from the string to the body microphone, later
        than the pickup hears it: the plug-in's default DI delay (100 frames)
        lines the two takes up again when it mixes them. */
    static constexpr int microphoneLatencyFrames = 100;
    /** No frame of a recording exceeds this magnitude. */
    static constexpr double peakCeiling = 0.95;
    /** Frames of the fade-in against clicks at the start of every recording. */
    static constexpr int fadeInFrames = 88;
    /** A looped recording holds steady from this many frames before its loop
        start: the player's loop crossfade and a margin. */
    static constexpr int holdLead = ZnPackedWavFile::crossfadeFrames + 128;
    /** The earliest loop start whose crossfade reads steady frames only. */
    static constexpr int earliestLoopStart = fadeInFrames + holdLead;

    /** Interleaved frames in -1..1, numFrames x numChannels values. */
    static std::vector<double> render (const Request& request);

    /** Whether a kind is a noise (no string partials: its level is a peak). */
    static bool isNoise (Kind kind);

    /** A 64-bit mix of the values, used to derive per-sample seeds. */
    static uint64_t mix (uint64_t a, uint64_t b);
};
