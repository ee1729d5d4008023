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

#include <cmath>
#include <map>

namespace
{
using signal_measures::levelDb;
using signal_measures::partialDb;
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
