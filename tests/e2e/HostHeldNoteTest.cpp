// A held note of the demo instrument through the real plug-in in
// torvell-host with the default state: the plug-in plays each group with its
// own envelope (sustain 0 dB by default), so the fall is the recording's.
#include "HostDataRoot.h"
#include "SignalMeasures.h"
#include "TestSupport.h"
#include "tools/HostWav.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using signal_measures::centroidHz;
using signal_measures::levelDb;
} // namespace

// Heard in 50 ms windows, a held note falls at least 20 dB from its loudest
// window to the one at 4 s and darkens over its first second; in the looped
// tail one-period levels show no step where the loop wraps. Loud and soft
// layers, low and high strings.
TEST (HostHeldNote, FallsAndDarkensThenHoldsASteadyTail)
{
    const std::vector<int> notes { 35, 45, 57, 69 };
    HostDataRoot root (DemoInstrument::full, HostDataRoot::defaultTimeoutMs, notes);
    ASSERT_TRUE (root.ok);
    constexpr double noteAt = 0.1;
    for (const int note : notes)
        for (const int velocity : { 110, 40 })
        {
            SCOPED_TRACE ("note " + std::to_string (note) + " velocity " + std::to_string (velocity));
            const auto wav = root.file ("held.wav");
            CommandResult result;
            root.run ({ "--rate", "44100", "--seconds", "4.6", "--note", "0.1:" + juce::String (note) + ":" + juce::String (velocity) + ":4.5",
                        "--out", wav.getFullPathName() },
                      result);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            double rate = 0.0;
            const auto x = readHostWavMono (wav, rate);
            ASSERT_GE ((double) x.size(), 4.6 * rate - 1.0);

            const int window = (int) (0.05 * rate);
            const auto windowAt = [&] (double seconds) { return (int) ((noteAt + seconds) * rate); };
            int loudest = windowAt (0.0);
            for (int from = loudest; from < windowAt (0.5); from += window / 5)
                if (levelDb (x, from, window) > levelDb (x, loudest, window))
                    loudest = from;
            const double fall = levelDb (x, loudest, window) - levelDb (x, windowAt (3.95), window);
            EXPECT_GE (fall, 20.0);

            const double pluck = centroidHz (x, loudest, 2048, rate);
            const double later = centroidHz (x, windowAt (1.0), 2048, rate);
            EXPECT_LT (later, 0.95 * pluck) << pluck << " Hz at the pluck, " << later << " Hz after 1 s";

            // The effects' gain still settles slowly here (well under 0.05 dB
            // a period); a wrap that jumped would show as a step.
            const int period = (int) std::lround (rate / DemoInstrumentWriter::frequencyOfNote (note));
            double previous = levelDb (x, windowAt (1.0), period);
            for (int from = windowAt (1.0) + period; from + period <= windowAt (4.4); from += period)
            {
                const double level = levelDb (x, from, period);
                ASSERT_NEAR (level, previous, 0.05) << "at " << from / rate - noteAt << " s";
                previous = level;
            }
        }
}

// A legato note holds as long as its key: keys 47 and 49 overlapping on the
// A string (automatic legato "HP", the default) make a hammer-on up and a
// pull-off down. From 50 ms to 0.5 s after the second key, in 50 ms windows,
// the legato note stays within 6 dB of the same note played alone.
TEST (HostHeldNote, ALegatoNoteHoldsAsTheNotePlayedAlone)
{
    HostDataRoot root (DemoInstrument::full, HostDataRoot::defaultTimeoutMs, { 47, 49 });
    ASSERT_TRUE (root.ok);
    constexpr double firstAt = 0.1, secondAt = 0.6;
    const auto render = [&] (const juce::StringArray& notes)
    {
        const auto wav = root.file ("legato.wav");
        juce::StringArray args { "--rate", "44100", "--seconds", "1.4", "--out", wav.getFullPathName() };
        for (const auto& n : notes)
            args.addArray ({ "--note", n });
        CommandResult result;
        root.run (args, result);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        double rate = 0.0;
        return readHostWavMono (wav, rate);
    };
    struct Case { const char* name; int first, second; };
    const Case cases[] = { { "hammer-on", 47, 49 }, { "pull-off", 49, 47 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto key = [] (double at, int note, double length)
        {
            return juce::String (at) + ":" + juce::String (note) + ":100:" + juce::String (length);
        };
        const auto legato = render ({ key (firstAt, c.first, 0.7), key (secondAt, c.second, 0.7) });
        const auto alone = render ({ key (secondAt, c.second, 0.7) });
        ASSERT_GE (legato.size(), (size_t) (1.4 * 44100) - 1);
        ASSERT_EQ (legato.size(), alone.size());
        const int window = 2205;
        for (int from = (int) ((secondAt + 0.05) * 44100); from + window <= (int) ((secondAt + 0.5) * 44100); from += window)
            EXPECT_NEAR (levelDb (legato, from, window), levelDb (alone, from, window), 6.0)
                << "at " << from / 44100.0 - secondAt << " s";
    }
}
