#include "PluckSynth.h"

#include "engine/ZnPackedWavFile.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double sampleRate = PluckSynth::sampleRate;
constexpr double twoPi = 6.283185307179586;

/** splitmix64: a small deterministic generator. */
struct Random
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }   // 0..1
    double bipolar() { return uniform() * 2.0 - 1.0; }
};

// The instrument body: a resonance near 98 Hz added to the string's signal,
// raising the partials there by up to about 7 dB.
constexpr double bodyHz = 98.0, bodyPole = 0.999, bodyGain = 6.0e-5;

// The room as the ambience microphone hears it: its first reflections arrive
// roomDelaySeconds after the body microphone hears the string, and the room
// fills over roomRiseSeconds more; it is darker than the body (a first-order
// roll-off above roomCornerHz) and a little quieter.
constexpr double roomDelaySeconds = 0.01, roomRiseSeconds = 0.04, roomCornerHz = 2500.0, roomGain = 0.8;
// The room's share of the pluck noise: darker, and dying away more slowly.
constexpr double roomNoiseColour = 0.1, roomNoiseTauSeconds = 0.03;

/** The body's steady response to a partial of frequency hz: 1 + g / (1 - 2r cos(w0) z^-1 + r^2 z^-2). */
std::complex<double> bodyResponse (double hz)
{
    const auto z1 = std::polar (1.0, -twoPi * hz / sampleRate);
    const double c = 2.0 * bodyPole * std::cos (twoPi * bodyHz / sampleRate);
    return 1.0 + bodyGain / (1.0 - c * z1 + bodyPole * bodyPole * z1 * z1);
}

/** The room's build-up at frame i of the string, 0 before its first
    reflections and 1 once it is full, rising smoothly in between. A looped
    recording's room is full by holdFrom, where the string starts to hold. */
double roomBuildUp (int i, int holdFrom)
{
    const double full = std::min ((roomDelaySeconds + roomRiseSeconds) * sampleRate, (double) holdFrom);
    const double first = std::min (roomDelaySeconds * sampleRate, 0.5 * full);
    if (i <= first)
        return 0.0;
    if (i >= full)
        return 1.0;
    const double x = (i - first) / (full - first);
    return x * x * (3.0 - 2.0 * x);
}

/** Pitch of the glide kinds relative to the note: semitones over time. */
double glideSemitones (PluckSynth::Kind kind, double t)
{
    const double g = std::min (1.0, t / 0.06);
    switch (kind)
    {
        case PluckSynth::Kind::slideUp:   return -2.0 * (1.0 - g);
        case PluckSynth::Kind::slideIn:   return -3.0 * (1.0 - g);
        case PluckSynth::Kind::slideDown: return 2.0 * (1.0 - g);
        case PluckSynth::Kind::slideOut:  return -5.0 * std::min (1.0, t / 0.12);
        default: return 0.0;
    }
}

} // namespace

bool PluckSynth::isNoise (Kind k)
{
    return k == Kind::fretNoise || k == Kind::releaseNoise || k == Kind::knock || k == Kind::scrape;
}

uint64_t PluckSynth::mix (uint64_t a, uint64_t b)
{
    Random r { a * 0x2545F4914F6CDD1Dull ^ (b + 0x632BE59BD9B4E019ull) };
    return r.next();
}

std::vector<double> PluckSynth::render (const Request& request)
{
    const int frames = std::max (1, request.numFrames);
    const bool pitched = ! isNoise (request.kind);
    // The string as the pickup hears it (the DI take) and as the body
    // microphone hears it: frame i of the microphones' take is frame
    // i - latency of the string's.
    const int latency = pitched ? std::min (frames, PluckSynth::microphoneLatencyFrames) : 0;
    std::vector<double> pickup ((size_t) frames, 0.0), body ((size_t) frames, 0.0);
    // The ambience microphone's take, when the request has that channel.
    const bool withRoom = request.take == Take::microphones && request.numChannels == 2;
    std::vector<double> room (withRoom ? (size_t) frames : 0, 0.0);
    Random random { request.seed };

    // Small per-recording variations: tuning within 3 cents, pluck position.
    const double detune = std::pow (2.0, random.bipolar() * 3.0 / 1200.0);
    const double pluckPosition = 0.12 + 0.1 * random.uniform();
    const bool looped = request.loopStart >= 0 && request.loopStart < frames;
    // The player crossfades the frames before the loop end with those before
    // its start, so those are held too (and the room has filled by then), in
    // both takes: the string holds from `latency` frames earlier, where the
    // microphones' take holds from.
    const int holdFrom = looped ? std::max (0, request.loopStart - PluckSynth::holdLead - latency) : frames;
    const double f0 = looped ? request.frequency : request.frequency * detune;

    double decay = 1.6, partialDamping = 0.35, noiseLevel = 0.25;
    int maxPartials = 24;
    switch (request.kind)
    {
        // A held note dies away as a pizzicato does: the upper partials
        // fastest, the fundamental by about 40 dB in the 0.4 s before the
        // loop, so the sound darkens as it fades into its steady tail.
        case Kind::sustain: decay = 0.095; partialDamping = 0.25; break;
        // An accented note: the same held note from a harder pluck.
        case Kind::accent: decay = 0.095; partialDamping = 0.25; noiseLevel = 0.6; break;
        case Kind::mutedLoud: decay = 0.12; partialDamping = 1.2; maxPartials = 12; break;
        case Kind::mutedSoft: decay = 0.08; partialDamping = 1.6; maxPartials = 8; noiseLevel = 0.1; break;
        case Kind::harmonic: maxPartials = 3; partialDamping = 0.8; noiseLevel = 0.05; decay = 0.07; break;
        // A hammered or slid note is the held string's new pitch: it dies
        // away as a plucked note does, from a softer onset.
        case Kind::hammer: decay = 0.095; partialDamping = 0.25; noiseLevel = 0.05; break;
        case Kind::slideUp:
        case Kind::slideDown: decay = 0.095; partialDamping = 0.25; noiseLevel = 0.1; break;
        case Kind::slap: noiseLevel = 0.6; partialDamping = 0.2; break;
        case Kind::pop: noiseLevel = 0.5; partialDamping = 0.15; decay = 1.0; break;
        case Kind::buzz: decay = 0.3; break;
        default: break;
    }
    const double b = looped ? 0.0 : 0.00012;   // string inharmonicity

    if (pitched)
    {
        std::vector<double> ratio ((size_t) frames);
        for (int i = 0; i < frames; ++i)
            ratio[(size_t) i] = std::pow (2.0, glideSemitones (request.kind, i / sampleRate) / 12.0);

        for (int k = 1; k <= maxPartials; ++k)
        {
            const double stretch = std::sqrt (1.0 + b * k * k);
            const double hz = f0 * k * stretch;
            if (hz > 15000.0)
                break;
            const double shape = std::fabs (std::sin (M_PI * k * pluckPosition)) / std::pow ((double) k, 1.25 - 0.3 * request.brightness);
            const double tau = decay / (1.0 + partialDamping * (k - 1) / std::max (0.3, request.brightness));
            const double step = twoPi * f0 * k * stretch / sampleRate;
            const double fall = std::exp (-1.0 / (tau * sampleRate));
            double phase = twoPi * random.uniform();
            // A looped recording gets the body's colour as each partial's steady
            // gain: the ringing resonator would not repeat with the loop.
            const double bodyColour = looped ? std::abs (bodyResponse (hz)) : 1.0;
            // The pickup lifts the upper partials a little (its resonance
            // lies far above them).
            const double x = hz / 1500.0;
            const double pickupGain = 1.0 + 0.6 * x * x / (1.0 + x * x);
            const double roomColour = withRoom ? roomGain / std::sqrt (1.0 + std::pow (hz / roomCornerHz, 2.0)) : 0.0;
            double amplitude = shape;
            for (int i = 0; i < frames; ++i)
            {
                phase += step * ratio[(size_t) i];
                const double v = amplitude * std::sin (phase);
                pickup[(size_t) i] += pickupGain * v;
                body[(size_t) i] += bodyColour * v;
                // The partial reaches the room microphone by many paths;
                // together they arrive a quarter period from the body
                // microphone's phase (see the ambience below).
                if (withRoom)
                    room[(size_t) i] += roomColour * amplitude * std::cos (phase);
                if (i < holdFrom)
                    amplitude *= fall;
            }
        }
    }

    // Pluck or noise burst: one-pole filtered noise with its own envelope.
    const double noiseTau = isNoise (request.kind) ? 0.02 + 0.03 * random.uniform() : 0.004;
    const double colour = request.kind == Kind::scrape ? 0.6 : (request.kind == Kind::knock ? 0.05 : 0.25);
    double lowpass = 0.0;
    const double burst = isNoise (request.kind) ? 1.0 : noiseLevel;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        lowpass += colour * (random.bipolar() - lowpass);
        const double gone = looped ? std::clamp ((holdFrom - i) / 441.0, 0.0, 1.0) : 1.0;
        const double noise = burst * lowpass * std::exp (-t / noiseTau) * 3.0 * gone;
        pickup[(size_t) i] += noise;
        body[(size_t) i] += noise;
    }

    // The room's sound of the string builds up after its first reflections,
    // and it hears the pluck, or the noise, as noise of its own: later,
    // darker and longer. Drawn from a generator of its own, so that the body
    // and the DI take are the same whether or not the room is made.
    if (withRoom)
    {
        Random roomRandom { PluckSynth::mix (request.seed, 0x726F6F6Dull) };
        const double first = std::min (roomDelaySeconds * sampleRate, 0.5 * holdFrom);
        const double roomTau = isNoise (request.kind) ? 2.0 * noiseTau : roomNoiseTauSeconds;
        double roomLowpass = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            roomLowpass += roomNoiseColour * (roomRandom.bipolar() - roomLowpass);
            const double build = roomBuildUp (i, holdFrom);
            const double t = std::max (0.0, i - first) / sampleRate;
            const double gone = looped ? std::clamp ((holdFrom - i) / 441.0, 0.0, 1.0) : 1.0;
            room[(size_t) i] = build * (room[(size_t) i] + roomGain * burst * roomLowpass * std::exp (-t / roomTau) * 3.0 * gone);
        }
    }

    // A 2 ms fade-in of the string against clicks.
    const int fade = std::min (frames, PluckSynth::fadeInFrames);
    for (int i = 0; i < fade; ++i)
    {
        pickup[(size_t) i] *= (double) i / fade;
        body[(size_t) i] *= (double) i / fade;
    }

    // Fret buzz: the string rattling against the fret, a clipped copy.
    if (request.kind == Kind::buzz)
        for (auto* take : { &pickup, &body, &room })
            for (auto& v : *take)
                v = std::clamp (v * 3.0, -0.4, 0.4);

    // Body resonance near 98 Hz, excited by the signal.
    if (! looped)
    {
        const double w = twoPi * bodyHz / sampleRate, r = bodyPole;
        double y1 = 0.0, y2 = 0.0;
        for (auto& v : body)
        {
            const double y = v * bodyGain + 2.0 * r * std::cos (w) * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            v += y;
        }
    }

    // The microphone hears the body `latency` frames after the pickup.
    std::vector<double> mono ((size_t) frames, 0.0);
    std::copy (body.begin(), body.end() - latency, mono.begin() + latency);

    // One gain for both takes: a pitched note's level from the RMS of the
    // two takes' mean over the frames the request names, lined up as the
    // plug-in's DI delay lines them up (frame i of the microphones' take is
    // frame i - latency of the string), a noise's from its peak; then
    // lowered where a take would peak above the ceiling.
    double peak = 1.0e-9;
    for (const auto* take : { &mono, &pickup })
        for (auto v : *take)
            peak = std::max (peak, std::fabs (v));
    double gain = request.level / peak;
    if (pitched)
    {
        const int from = std::clamp (request.levelFrom - latency, 0, frames - 1);
        const int to = std::clamp (request.levelFrom - latency + request.levelLength, from + 1, frames);
        double sum = 0.0;
        for (int i = from; i < to; ++i)
        {
            const double heard = 0.5 * (body[(size_t) i] + pickup[(size_t) i]);
            sum += heard * heard;
        }
        gain = request.level / std::sqrt (std::max (1.0e-18, sum / std::max (1, to - from)));
    }
    gain = std::min (gain, PluckSynth::peakCeiling / peak);

    if (request.take == Take::directInput)
    {
        for (auto& v : pickup)
            v *= gain;
        return pickup;
    }
    for (auto& v : mono)
        v *= gain;
    if (request.numChannels != 2)
        return mono;

    // The ambience microphone: the room's take, heard `latency` frames after
    // the pickup as the body microphone is, with the same gain, lowered
    // alone should it peak above the ceiling. The plug-in mixes it as the
    // side of a mid/side pair (left a - b, right a + b): whatever of it were
    // in phase with the body would lean a centred note to one side, which is
    // why the room's partials lie a quarter period from the body's and its
    // noise is its own.
    double roomPeak = 1.0e-9;
    for (auto v : room)
        roomPeak = std::max (roomPeak, std::fabs (v));
    const double roomScale = std::min (gain, PluckSynth::peakCeiling / roomPeak);
    std::vector<double> stereo ((size_t) frames * 2, 0.0);
    for (int i = 0; i < frames; ++i)
    {
        stereo[(size_t) i * 2] = mono[(size_t) i];
        if (i >= latency)
            stereo[(size_t) i * 2 + 1] = roomScale * room[(size_t) (i - latency)];
    }
    return stereo;
}
