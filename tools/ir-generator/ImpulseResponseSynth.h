#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Synthesises a stereo room or hall impulse response: decorrelated noise under an exponential
    decay, a handful of early reflections, and high-frequency damping that grows with time.
    Deterministic from the seed. */
class ImpulseResponseSynth
{
public:
    struct Spec
    {
        const char* name;
        const char* fileName;
        int frames;
        double decaySeconds; // time to fall 60 dB
        uint32_t seed;
    };

    /** The four built-in responses, in IR type order. */
    static const Spec builtIn[4];

    static juce::AudioBuffer<float> render (const Spec& spec, double sampleRate = 44100.0);
};
