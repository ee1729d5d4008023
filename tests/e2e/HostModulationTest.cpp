// The modulation wheel ("M-Vibrato") through the real plug-in in
// torvell-host: a held sustain note of the demo instrument is rendered with
// the modulation settings written into a state chunk (the stage times and the
// sustain share are no host parameters) and the wheel set before the render
// or automated while the note sounds. Its pitch is tracked period by period
// and its level compared, window by window, with the same note rendered with
// the wheel down.
#include "HostDataRoot.h"
#include "HostStateChunk.h"
#include "SignalMeasures.h"
#include "TestSupport.h"
#include "tools/HostWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace
{
using signal_measures::levelDb;
using signal_measures::periodSamples;

constexpr int note = 69;            // a sustain sample of the demo instrument at 220 Hz
constexpr double noteAt = 0.1;      // seconds into the render
constexpr double rate = 44100.0;
constexpr double hop = 0.002;       // seconds between measurements
constexpr float on = 1.0f, off = 0.0f;
constexpr const char* wheelId = "1598";   // "M-Vibrato"'s host id, as torvell-host --list-params names it

/** Modulation settings of a render, by parameter name; the rack is off so
    that the output is the voices' own sound. */
using Settings = std::map<juce::String, float>;

Settings modulation (float pitchCents, float volumeDb, float timeMs, bool staged)
{
    return { { "S-Mod Pitch Range", pitchCents }, { "S-Mod Volume Range", volumeDb }, { "S-Mod Time", timeMs },
             { "Auto Mod Tog", staged ? on : off },  { "FX-Bypassed", -1.0f } };
}

/** A data root with the one note, a default state chunk to edit and the
    renders; test thread. */
struct ModulationHost
{
    ModulationHost() : root (DemoInstrument::full, HostDataRoot::defaultTimeoutMs, { note })
    {
        CommandResult result;
        base = root.savedState (result);
        ok = root.ok && ! base.isEmpty();
    }

    /** Both channels of a render summed: the note held from noteAt for
        `seconds` - noteAt - 0.2 s, the settings in the state, the extra
        arguments after it (the wheel). Empty when the run failed. */
    std::vector<float> render (const Settings& settings, const juce::StringArray& extra, double seconds = 4.5)
    {
        const auto chunk = withValues (base, settings);
        if (chunk.isEmpty())
        {
            ADD_FAILURE() << "the state does not carry every setting";
            return {};
        }
        const auto stateFile = root.file ("state.bin");
        const auto wav = root.file ("out.wav");
        stateFile.replaceWithData (chunk.getData(), chunk.getSize());
        juce::StringArray args { "--rate", juce::String (rate), "--seconds", juce::String (seconds), "--note",
                                 juce::String (noteAt) + ":" + juce::String (note) + ":100:" + juce::String (seconds - noteAt - 0.2),
                                 "--state-in", stateFile.getFullPathName(), "--out", wav.getFullPathName() };
        args.addArray (extra);
        CommandResult result;
        root.run (args, result);
        juce::AudioBuffer<float> buffer;
        if (result.exitCode != 0 || ! readHostWav (wav, buffer))
        {
            ADD_FAILURE() << result.output;
            return {};
        }
        std::vector<float> mono ((size_t) buffer.getNumSamples(), 0.0f);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                mono[(size_t) i] += buffer.getSample (c, i);
        return mono;
    }

    HostDataRoot root;
    juce::MemoryBlock base;
    bool ok = false;
};

/** The wheel set before the render, or automated at a time (seconds into
    the render) to a value. */
juce::StringArray wheelBefore (float w) { return { "--set", juce::String (wheelId) + "=" + juce::String (w) }; }
juce::StringArray wheelAt (double seconds, float w)
{
    return { "--set-at", juce::String (seconds) + ":" + wheelId + "=" + juce::String (w) };
}

/** One value per hop from the note's start: seconds after the note starts
    and the measured value. */
struct Track
{
    std::vector<double> seconds, values;

    /** Largest minus smallest value with seconds in [from, to). */
    double swing (double from, double to) const
    {
        double low = 1.0e9, high = -1.0e9;
        for (size_t i = 0; i < seconds.size(); ++i)
            if (seconds[i] >= from && seconds[i] < to)
            {
                low = std::min (low, values[i]);
                high = std::max (high, values[i]);
            }
        return high - low;
    }

    double lowest (double from, double to) const
    {
        double low = 1.0e9;
        for (size_t i = 0; i < seconds.size(); ++i)
            if (seconds[i] >= from && seconds[i] < to)
                low = std::min (low, values[i]);
        return low;
    }

    /** Cycles per second of the value's swing in [from, to): rising
        crossings of its mean, placed between hops by a straight line. */
    double rateHz (double from, double to) const
    {
        double sum = 0.0;
        int count = 0;
        for (size_t i = 0; i < seconds.size(); ++i)
            if (seconds[i] >= from && seconds[i] < to)
            {
                sum += values[i];
                ++count;
            }
        const double mean = sum / std::max (count, 1);
        std::vector<double> crossings;
        for (size_t i = 1; i < seconds.size(); ++i)
            if (seconds[i - 1] >= from && seconds[i] < to && values[i - 1] < mean && values[i] >= mean)
                crossings.push_back (seconds[i - 1] + hop * (mean - values[i - 1]) / (values[i] - values[i - 1]));
        if (crossings.size() < 2)
            return 0.0;
        return (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
    }
};

/** The pitch in cents above 220 Hz, four periods a window. */
Track trackPitch (const std::vector<float>& x)
{
    const double nominal = rate / 220.0;
    const int length = (int) (4 * nominal);
    Track track;
    for (double t = 0.0; (noteAt + t) * rate + length + 2 * nominal < (double) x.size(); t += hop)
    {
        const int from = (int) ((noteAt + t) * rate);
        // Half a semitone below to above a fifth above the note: every vibrato depth the ranges allow.
        const double period = periodSamples (x, from, length, (int) (nominal / 1.5), (int) (nominal * 1.03) + 1);
        track.seconds.push_back (t + 0.5 * length / rate);
        track.values.push_back (1200.0 * std::log2 (nominal / period));
    }
    return track;
}

/** The level of x over the level of reference in dB, 20 ms a window. */
Track trackLevel (const std::vector<float>& x, const std::vector<float>& reference)
{
    const int length = (int) (0.02 * rate);
    Track track;
    for (double t = 0.0; (noteAt + t) * rate + length < (double) std::min (x.size(), reference.size()); t += hop)
    {
        const int from = (int) ((noteAt + t) * rate);
        track.seconds.push_back (t + 0.01);
        track.values.push_back (levelDb (x, from, length) - levelDb (reference, from, length));
    }
    return track;
}
/** Pitch and level of the note under the wheel: the pitch from a render with
    the volume range 0, the level (over the wheel-down render `dry`) from one
    with the pitch range 0, so that neither swing moves the other's measure. */
struct Swings
{
    Track pitch, level;
};

Swings measure (ModulationHost& host, Settings settings, const juce::StringArray& wheel, const std::vector<float>& dry)
{
    auto pitchOnly = settings, levelOnly = settings;
    pitchOnly["S-Mod Volume Range"] = 0.0f;
    levelOnly["S-Mod Pitch Range"] = 0.0f;
    const auto pitched = host.render (pitchOnly, wheel);
    const auto levelled = host.render (levelOnly, wheel);
    if (pitched.empty() || levelled.empty() || dry.empty())
        return {};
    return { trackPitch (pitched), trackLevel (levelled, dry) };
}
} // namespace

// Continuous mode: whether the wheel is raised before the note or while it
// sounds, the held note's pitch swings up from its own pitch by the pitch
// range times the wheel and its level up from its own level by the volume
// range times the wheel, at 1000 / "S-Mod Time" cycles per second; before
// the wheel rises nothing swings.
TEST (HostModulation, ContinuousModeSwingsByTheRangesTimesTheWheelAtTheModulationRate)
{
    ModulationHost host;
    ASSERT_TRUE (host.ok);
    struct Case
    {
        const char* name;
        float wheel, pitchCents, volumeDb, timeMs;
        double raisedAt;   // seconds after the note starts; negative: before the render
    };
    const Case cases[] {
        { "wheel 1 before the note, 2 Hz", 1.0f, 200.0f, 6.0f, 500.0f, -1.0 },
        { "wheel 0.5 raised while the note sounds, 4 Hz", 0.5f, 300.0f, 9.0f, 250.0f, 1.0 },
    };
    // Wheel-down renders do not depend on the modulation settings.
    const auto dry = host.render (modulation (0.0f, 0.0f, 260.0f, false), {});
    ASSERT_FALSE (dry.empty());
    const auto dryPitch = trackPitch (dry);
    const double ownPitch = dryPitch.lowest (0.5, 4.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto settings = modulation (c.pitchCents, c.volumeDb, c.timeMs, false);
        const auto [pitch, level] = measure (host, settings, c.raisedAt < 0.0 ? wheelBefore (c.wheel) : wheelAt (noteAt + c.raisedAt, c.wheel), dry);
        ASSERT_FALSE (pitch.values.empty() || level.values.empty());

        // The dry note holds its pitch: what swings below is the modulation.
        EXPECT_LT (dryPitch.swing (0.3, 4.0), 3.0);
        if (c.raisedAt > 0.0)
        {
            // The last windows before the change end 30 ms before it.
            EXPECT_LT (pitch.swing (0.3, c.raisedAt - 0.03), 3.0) << "before the wheel rises";
            EXPECT_LT (level.swing (0.3, c.raisedAt - 0.03), 0.1) << "before the wheel rises";
        }
        const double from = std::max (c.raisedAt, 0.0) + 0.3, to = 4.0;
        const double pitchSwing = pitch.swing (from, to), levelSwing = level.swing (from, to);
        const double expectedRate = 1000.0 / c.timeMs;
        std::cout << "[ figures  ] " << c.name << ": pitch swing " << pitchSwing << " cents (expected "
                  << c.pitchCents * c.wheel << "), level swing " << levelSwing << " dB (expected " << c.volumeDb * c.wheel
                  << "), rate " << pitch.rateHz (from, to) << " Hz (expected " << expectedRate << ")\n";
        EXPECT_NEAR (pitchSwing, c.pitchCents * c.wheel, 0.1 * c.pitchCents * c.wheel);
        EXPECT_NEAR (pitch.lowest (from, to), ownPitch, 0.05 * c.pitchCents * c.wheel) << "the vibrato rises from the note's pitch";
        EXPECT_NEAR (pitch.rateHz (from, to), expectedRate, 0.05 * expectedRate);
        EXPECT_NEAR (levelSwing, c.volumeDb * c.wheel, 0.1 * c.volumeDb * c.wheel);
        EXPECT_NEAR (level.lowest (from, to), 0.0, 0.05 * c.volumeDb * c.wheel) << "the tremolo rises from the note's level";
        EXPECT_NEAR (level.rateHz (from, to), expectedRate, 0.05 * expectedRate);
    }
}

// Lowering the wheel while the note sounds fades the swing out within the
// wheel's smoothing (a few milliseconds) and leaves the note at its own pitch
// and level; raising it again brings the full swing back on the same note.
TEST (HostModulation, LoweringTheWheelFadesTheSwingOutAndRaisingItAgainBringsItBack)
{
    ModulationHost host;
    ASSERT_TRUE (host.ok);
    const float pitchCents = 200.0f, volumeDb = 6.0f;
    const auto settings = modulation (pitchCents, volumeDb, 250.0f, false);
    const double lowered = 1.5, raised = 2.5;   // seconds after the note starts
    juce::StringArray wheel = wheelBefore (1.0f);
    wheel.addArray (wheelAt (noteAt + lowered, 0.0f));
    wheel.addArray (wheelAt (noteAt + raised, 1.0f));
    const auto dry = host.render (settings, {});
    ASSERT_FALSE (dry.empty());
    const auto dryPitch = trackPitch (dry);
    const auto [pitch, level] = measure (host, settings, wheel, dry);
    ASSERT_FALSE (pitch.values.empty() || level.values.empty());

    struct Stretch
    {
        const char* name;
        double from, to;
        bool swings;
    };
    const Stretch stretches[] {
        { "wheel up", 0.5, lowered, true },
        { "wheel lowered", lowered + 0.05, raised - 0.03, false },
        { "wheel raised again", raised + 0.3, 4.0, true },
    };
    for (const auto& s : stretches)
    {
        SCOPED_TRACE (s.name);
        std::cout << "[ figures  ] " << s.name << ": pitch swing " << pitch.swing (s.from, s.to) << " cents, level swing "
                  << level.swing (s.from, s.to) << " dB\n";
        if (s.swings)
        {
            EXPECT_NEAR (pitch.swing (s.from, s.to), pitchCents, 0.1 * pitchCents);
            EXPECT_NEAR (level.swing (s.from, s.to), volumeDb, 0.1 * volumeDb);
        }
        else
        {
            EXPECT_LT (pitch.swing (s.from, s.to), 0.02 * pitchCents);
            EXPECT_NEAR (pitch.lowest (s.from, s.to), dryPitch.lowest (s.from, s.to), 0.02 * pitchCents)
                << "back at the note's own pitch";
            EXPECT_LT (level.swing (s.from, s.to), 0.02 * volumeDb);
            EXPECT_NEAR (level.lowest (s.from, s.to), 0.0, 0.02 * volumeDb) << "back at the note's own level";
        }
    }
}

// Staged mode (the default) with the wheel raised before the note: nothing
// swings before the start time, the swing rises over the attack, holds the
// full ranges times the wheel through the hold and then settles toward
// "S-Mod Sustain" times them.
TEST (HostModulation, StagedModeDelaysRisesHoldsAndSettlesTowardTheSustainShare)
{
    ModulationHost host;
    ASSERT_TRUE (host.ok);
    const float pitchCents = 200.0f;
    const double start = 0.4, attack = 1.0, hold = 0.8, decay = 0.15;   // seconds
    const double holdEnd = start + attack + hold;
    for (const float sustain : { 0.0f, 50.0f })
    {
        SCOPED_TRACE ("sustain " + std::to_string (sustain));
        auto settings = modulation (pitchCents, 0.0f, 250.0f, true);
        settings["S-Mod Start Time"] = (float) (start * 1000.0);
        settings["S-Mod Attack Time"] = (float) (attack * 1000.0);
        settings["S-Mod Hold Time"] = (float) (hold * 1000.0);
        settings["S-Mod Decay Time"] = (float) (decay * 1000.0);
        settings["S-Mod Sustain"] = sustain;
        const auto wet = host.render (settings, wheelBefore (1.0f));
        ASSERT_FALSE (wet.empty());
        const auto pitch = trackPitch (wet);

        const double before = pitch.swing (0.1, start - 0.05);
        double quarters[4] {};
        for (int q = 0; q < 4; ++q)
            quarters[q] = pitch.swing (start + q * attack / 4, start + (q + 1) * attack / 4);
        const double held = pitch.swing (start + attack + 0.05, holdEnd);
        const double settled = pitch.swing (holdEnd + 6 * decay, holdEnd + 6 * decay + 0.6);
        std::cout << "[ figures  ] sustain " << sustain << ": swing before the start " << before << " cents, attack quarters "
                  << quarters[0] << " " << quarters[1] << " " << quarters[2] << " " << quarters[3] << ", hold " << held
                  << ", settled " << settled << "\n";

        EXPECT_LT (before, 0.02 * pitchCents) << "no swing before the start time";
        EXPECT_LT (quarters[0], 0.35 * pitchCents);
        for (int q = 1; q < 4; ++q)
            EXPECT_GT (quarters[q], quarters[q - 1]) << "the swing rises over the attack, quarter " << q;
        EXPECT_GT (quarters[3], 0.6 * pitchCents);
        EXPECT_NEAR (held, pitchCents, 0.1 * pitchCents) << "full depth through the hold";
        const double target = pitchCents * sustain / 100.0;
        EXPECT_NEAR (settled, target, 0.1 * std::max (target, 0.5 * (double) pitchCents)) << "settled toward the sustain share";
    }
}

// With the wheel down (never raised, or raised and lowered again before the
// note) the modulation settings do not touch the sound: the render is the
// default one, sample for sample.
TEST (HostModulation, TheWheelDownLeavesTheSoundAsItIs)
{
    ModulationHost host;
    ASSERT_TRUE (host.ok);
    const auto plain = host.render ({ { "FX-Bypassed", -1.0f } }, {}, 2.0);
    ASSERT_FALSE (plain.empty());
    juce::StringArray upAndDown = wheelAt (0.02, 1.0f);
    upAndDown.addArray (wheelAt (0.05, 0.0f));
    const std::pair<const char*, juce::StringArray> cases[] {
        { "wheel never raised", {} },
        { "wheel raised and lowered before the note", upAndDown },
    };
    for (const bool staged : { false, true })
        for (const auto& [name, wheel] : cases)
        {
            SCOPED_TRACE (std::string (name) + (staged ? ", staged" : ", continuous"));
            const auto render = host.render (modulation (300.0f, 9.0f, 150.0f, staged), wheel, 2.0);
            EXPECT_TRUE (render == plain);
        }
}
