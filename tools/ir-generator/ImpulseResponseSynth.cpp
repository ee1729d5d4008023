/*
 * Turns a Spec into a finished stereo buffer. Each channel is filled with seeded, low-passed noise
 * under its decay, then gets a direct impulse and scattered taps added to it. One gain at the end
 * scales both channels together, which keeps their balance.
 */
#include "ImpulseResponseSynth.h"

#include <cmath>

// Each length runs past its decay time at 44.1 kHz: Room lasts 41895 / 44100 = 0.95 s for a decay
// of 0.8 s, so its tail ends about 71 dB down.
const ImpulseResponseSynth::Spec ImpulseResponseSynth::builtIn[4] = {
    { "Room", "Room.wav", 41895, 0.8, 0x1001u },
    { "Small Hall", "SmallHall.wav", 70560, 1.4, 0x2002u },
    { "Hall", "Hall.wav", 88201, 1.8, 0x3003u },
    { "Large Hall", "LargeHall.wav", 185220, 3.8, 0x4004u },
};

namespace
{
struct Random
{
    uint32_t state;
    float next() noexcept // -1 .. 1
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits, 0 to 16777215, fit a float exactly and map to -1 up to just below 1.
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
};
} // namespace

juce::AudioBuffer<float> ImpulseResponseSynth::render (const Spec& spec, double sampleRate)
{
    juce::AudioBuffer<float> ir (2, spec.frames);
    ir.clear();
    // ln(1000) stands for 60 dB: for Room the envelope reaches 0.001 at sample 0.8 * 44100 =
    // 35280.
    const double decayPerSample = std::log (1000.0) / (spec.decaySeconds * sampleRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        Random rnd { spec.seed * 2654435761u + (uint32_t) ch * 97u + 1u };
        float* out = ir.getWritePointer (ch);
        float lowPassed = 0.0f;
        for (int i = 0; i < spec.frames; ++i)
        {
            const double t = (double) i / sampleRate;
            // Damping: the one-pole cut-off falls from about 14 kHz towards 1.5 kHz with time.
            const double cutoff = 1500.0 + 12500.0 * std::exp (-t / (0.25 * spec.decaySeconds));
            const float a = (float) (1.0 - std::exp (-2.0 * M_PI * cutoff / sampleRate));
            lowPassed += a * (rnd.next() - lowPassed);
            const double fadeIn = std::min (1.0, t / 0.004); // a short onset before the diffuse tail
            out[i] = (float) (lowPassed * std::exp (-decayPerSample * i) * fadeIn * 0.5);
        }
        // Early reflections: sparse taps in the first 80 ms, different per channel.
        Random taps { spec.seed + 7u * (uint32_t) ch + 11u };
        // The onset ramp is zero at frame 0, so this impulse stands there alone; the taps start at
        // frame 1 or later.
        out[0] += 0.9f;
        for (int k = 0; k < 12; ++k)
        {
            const int pos = 1 + (int) ((0.5f + 0.5f * taps.next()) * 0.08f * (float) sampleRate);
            const float gain = 0.6f * (0.5f + 0.5f * std::abs (taps.next())) * std::exp (-(float) pos / (0.05f * (float) sampleRate));
            if (pos < spec.frames)
                out[pos] += taps.next() < 0.0f ? -gain : gain;
        }
    }
    const float peak = ir.getMagnitude (0, spec.frames);
    // A silent buffer is left as it is, since its peak of 0 cannot be divided by.
    if (peak > 0.0f)
        ir.applyGain (0.95f / peak);
    return ir;
}
