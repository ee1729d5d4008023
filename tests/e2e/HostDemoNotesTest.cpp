// The sustained notes of the demo instrument as a musician hears them: the
// real plug-in in torvell-host with the default state, which mixes the body
// and ambience microphones with the DI.
#include "HostDataRoot.h"
#include "SignalMeasures.h"
#include "TestSupport.h"
#include "tools/HostWav.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace
{
using signal_measures::levelDb;
using signal_measures::partialDb;

/** Level in dB of channel c of buffer over [from, from + length), or of all
    its channels together when c is -1. */
double channelDb (const juce::AudioBuffer<float>& buffer, int c, int from, int length)
{
    double sum = 0.0;
    int count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (c < 0 || ch == c)
            for (int i = from; i < from + length; ++i, ++count)
                sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return 10.0 * std::log10 (sum / std::max (1, count) + 1.0e-30);
}

/** Renders the keys (start, pitch, velocity, length in seconds) at 48 kHz with
    the rack on or off into buffer. */
void renderKeys (const HostDataRoot& root, const std::vector<std::tuple<double, int, int, double>>& keys, bool rack,
                 juce::AudioBuffer<float>& buffer)
{
    const auto wav = root.file ("keys.wav");
    juce::StringArray args { "--rate", "48000", "--set", rack ? "1666=1" : "1666=0", "--out", wav.getFullPathName() };
    double end = 0.0;
    for (const auto& [at, pitch, velocity, length] : keys)
    {
        args.addArray ({ "--note", juce::String (at) + ":" + juce::String (pitch) + ":" + juce::String (velocity) + ":"
                                       + juce::String (length) });
        end = std::max (end, at + length);
    }
    args.addArray ({ "--seconds", juce::String (end + 0.5) });
    CommandResult result;
    const auto json = root.run (args, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ ((int) json["nan_or_inf"], 0);
    ASSERT_TRUE (readHostWav (wav, buffer));
    ASSERT_GE (buffer.getNumSamples(), (int) ((end + 0.4) * 48000.0));
}
} // namespace

// Notes 40 to 67 at four velocities (both layers, both round-robin cycles),
// one after another in one render: over the first 0.3 s of each note the
// fundamental leads (the second partial at most 1 dB above it: a main
// recording and its DI take must not cancel it), and notes a semitone apart
// at one velocity differ in level by less than 6 dB.
TEST (HostDemoNotes, EveryNoteLeadsWithItsFundamentalAtAnEvenLevel)
{
    constexpr int lowest = 40, highest = 67;
    std::vector<int> notes;
    for (int n = lowest; n <= highest; ++n)
        notes.push_back (n);
    HostDataRoot root (DemoInstrument::full, HostDataRoot::defaultTimeoutMs, notes);
    ASSERT_TRUE (root.ok);

    constexpr int velocities[] { 40, 70, 100, 127 };
    constexpr double firstAt = 0.1, spacing = 1.0, held = 0.4, window = 0.3;
    const auto wav = root.file ("notes.wav");
    juce::StringArray args { "--rate", "44100", "--out", wav.getFullPathName() };
    std::map<std::pair<int, int>, double> startOf;   // (velocity, note) -> seconds
    double at = firstAt;
    for (const int velocity : velocities)
        for (const int note : notes)
        {
            args.addArray ({ "--note", juce::String (at) + ":" + juce::String (note) + ":" + juce::String (velocity) + ":"
                                           + juce::String (held) });
            startOf[{ velocity, note }] = at;
            at += spacing;
        }
    args.addArray ({ "--seconds", juce::String (at + 0.5) });
    CommandResult result;
    const auto json = root.run (args, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ ((int) json["nan_or_inf"], 0);
    double rate = 0.0;
    const auto x = readHostWavMono (wav, rate);
    ASSERT_GE ((double) x.size(), at * rate);

    const int length = (int) (window * rate);
    for (const int velocity : velocities)
    {
        double previousLevel = 0.0;
        for (const int note : notes)
        {
            SCOPED_TRACE ("note " + std::to_string (note) + " velocity " + std::to_string (velocity));
            const int from = (int) std::lround (startOf[{ velocity, note }] * rate);
            const double hz = DemoInstrumentWriter::frequencyOfNote (note);
            const double fundamental = partialDb (x, from, length, rate, hz);
            const double second = partialDb (x, from, length, rate, 2.0 * hz);
            EXPECT_LE (second - fundamental, 1.0) << "second partial over the fundamental";
            const double level = levelDb (x, from, length);
            if (note > lowest)
                EXPECT_LT (std::abs (level - previousLevel), 6.0) << "level step from the note below";
            previousLevel = level;
        }
    }
}

// The soft layer (velocity up to 63) and the loud layer join: from velocity
// 63 to 64 the first 0.1 s of a note grows by no more than 1.5 dB and never
// falls (the velocity gain alone adds 0.14 dB), at pitches across the range,
// for both round robins (each key struck twice at each velocity), with the
// rack on and off. A first key before the table's lets the plug-in's level
// smoothers reach their values.
TEST (HostDemoNotes, VelocitySixtyFourStartsTheLoudLayerWhereTheSoftOneEnds)
{
    const std::vector<int> pitches { 35, 38, 40, 43, 47, 50, 53, 57, 60, 64, 67, 71, 74, 77 };
    std::vector<int> written (pitches);
    written.push_back (45);
    HostDataRoot root (DemoInstrument::full, HostDataRoot::defaultTimeoutMs, written);
    ASSERT_TRUE (root.ok);
    constexpr double spacing = 1.0, held = 0.4, window = 0.1;
    std::vector<std::tuple<double, int, int, double>> keys { { 0.1, 45, 100, held } };
    std::map<std::tuple<int, int, int>, double> startOf;   // (pitch, velocity, strike) -> seconds
    double at = 0.1 + spacing;
    for (const int pitch : pitches)
        for (const int strike : { 0, 1 })
            for (const int velocity : { 63, 64 })
            {
                keys.emplace_back (at, pitch, velocity, held);
                startOf[{ pitch, velocity, strike }] = at;
                at += spacing;
            }
    for (const bool rack : { true, false })
    {
        SCOPED_TRACE (rack ? "rack on" : "rack off");
        juce::AudioBuffer<float> out;
        renderKeys (root, keys, rack, out);
        if (HasFatalFailure())
            return;
        const auto levelOf = [&] (int pitch, int velocity, int strike)
        {
            return channelDb (out, -1, (int) std::lround (startOf[{ pitch, velocity, strike }] * 48000.0), (int) (window * 48000.0));
        };
        for (const int pitch : pitches)
            for (const int strike : { 0, 1 })
            {
                const double step = levelOf (pitch, 64, strike) - levelOf (pitch, 63, strike);
                EXPECT_GE (step, 0.0) << "pitch " << pitch << " round robin " << strike + 1;
                EXPECT_LE (step, 1.5) << "pitch " << pitch << " round robin " << strike + 1;
            }
    }
}

// A held note at centre pan sounds from the centre: over its first second
// the right channel is within 0.5 dB of the left, for every note 35 to 77 in
// both layers (the microphone mix is left a - b, right a + b, so an ambience
// channel in phase with the body leans right). The rack is off: its reverb's
// two responses differ at a bass note's few partials by up to about 1 dB
// either way whatever the instrument plays.
TEST (HostDemoNotes, AHeldNoteAtCentrePanSoundsFromTheCentre)
{
    HostDataRoot root (DemoInstrument::full);
    ASSERT_TRUE (root.ok);
    constexpr double spacing = 1.6, held = 1.1, window = 1.0;
    std::vector<std::tuple<double, int, int, double>> keys;
    for (int pitch = 35; pitch <= 77; ++pitch)
        keys.emplace_back (0.1 + spacing * (pitch - 35), pitch, pitch % 2 == 0 ? 100 : 40, held);
    juce::AudioBuffer<float> out;
    renderKeys (root, keys, false, out);
    if (HasFatalFailure())
        return;
    ASSERT_EQ (out.getNumChannels(), 2);
    for (const auto& [at, pitch, velocity, keyLength] : keys)
    {
        const int from = (int) std::lround (at * 48000.0), frames = (int) (window * 48000.0);
        const double rightOverLeft = channelDb (out, 1, from, frames) - channelDb (out, 0, from, frames);
        EXPECT_LE (std::abs (rightOverLeft), 0.5) << "note " << pitch << " velocity " << velocity;
    }
}
