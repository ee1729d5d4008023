// The riff player, the tab player and the instrument's tuning through the
// real plug-in in torvell-host: a data root with the small demo instrument
// (notes 40 to 42) and MIDI out on.
#include "HostDataRoot.h"
#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The players' renders run long (the whole demo tab is 220 s of audio). */
constexpr int playersTimeoutMs = 600000;

/** Note-on numbers of a MIDI file, in time order. */
std::vector<int> noteOns (const juce::File& file)
{
    std::vector<int> notes;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in))
        return notes;
    juce::MidiMessageSequence all;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        all.addSequence (*midi.getTrack (t), 0.0);
    all.sort();
    for (const auto* e : all)
        if (e->message.isNoteOn())
            notes.push_back (e->message.getNoteNumber());
    return notes;
}

/** What channel 0 of a WAV holds between two times: a failed pitch check
    says whether the note was there at all (a drop-out, a held level). */
juce::String describeWindow (const juce::File& wav, double from, double to)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
    if (reader == nullptr)
        return "no readable WAV";
    const int start = (int) (from * reader->sampleRate), length = (int) ((to - from) * reader->sampleRate);
    juce::AudioBuffer<float> buffer (1, length);
    reader->read (&buffer, 0, length, start, true, false);
    const auto range = buffer.findMinMax (0, 0, length);
    int zeros = 0;
    for (int i = 0; i < length; ++i)
        zeros += buffer.getSample (0, i) == 0.0f ? 1 : 0;
    return "window " + juce::String (from) + ".." + juce::String (to) + " s: rms " + juce::String (buffer.getRMSLevel (0, 0, length))
           + ", min " + juce::String (range.getStart()) + ", max " + juce::String (range.getEnd()) + ", "
           + juce::String (zeros) + " of " + juce::String (length) + " samples zero";
}

/** Fundamental of channel 0 of a WAV between from and to seconds, from the
    autocorrelation peak between minHz and maxHz (parabolic refinement). */
double fundamental (const juce::File& wav, double from, double to, double minHz, double maxHz)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
    if (reader == nullptr)
        return 0.0;
    const double rate = reader->sampleRate;
    const int start = (int) (from * rate), length = (int) ((to - from) * rate);
    juce::AudioBuffer<float> buffer (1, length);
    reader->read (&buffer, 0, length, start, true, false);
    const float* x = buffer.getReadPointer (0);

    const int minLag = (int) std::floor (rate / maxHz), maxLag = (int) std::ceil (rate / minHz);
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i + lag < length; ++i)
            sum += (double) x[i] * x[i + lag];
        r[(size_t) lag] = sum / (length - lag);
    }
    int best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (r[(size_t) lag] > r[(size_t) best])
            best = lag;
    const double a = r[(size_t) best - 1], b = r[(size_t) best], c = r[(size_t) best + 1];
    const double denominator = a - 2.0 * b + c;
    const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return rate / (best + shift);
}

double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}
} // namespace

// A held note is heard at its pitch through the whole chain (articulation,
// sample choice, loop, host-rate conversion and the effects), in the
// sustained part where the recording loops.
TEST (HostPlayers, SingleNotesSoundAtTheirPitch)
{
    struct Case { DemoInstrument instrument; std::vector<int> notes; std::vector<const char*> rates; };
    const Case cases[] { { DemoInstrument::small, { 40, 41, 42 }, { "44100", "48000" } },
                         { DemoInstrument::full, { 35, 40, 46, 52, 57, 63, 69, 75 }, { "44100" } } };
    for (const auto& c : cases)
    {
        HostDataRoot root (c.instrument, playersTimeoutMs);
        ASSERT_TRUE (root.ok);
        for (const int note : c.notes)
            for (const char* rate : c.rates)
            {
                const auto wav = root.file ("note.wav");
                CommandResult result;
                root.run ({ "--rate", rate, "--seconds", "2", "--note", "0.1:" + juce::String (note) + ":100:1.8", "--out",
                            wav.getFullPathName() },
                          result);
                ASSERT_EQ (result.exitCode, 0) << result.output;
                const double expected = DemoInstrumentWriter::frequencyOfNote (note);
                const double measured = fundamental (wav, 0.4, 1.4, expected / 1.5, expected * 1.5);
                EXPECT_NEAR (cents (measured, expected), 0.0, 8.0)
                    << (c.instrument == DemoInstrument::small ? "small" : "full") << " instrument, note " << note << " at " << rate << " Hz: "
                    << measured << " Hz, expected " << expected << "\n"
                    << describeWindow (wav, 0.4, 1.4) << "\n" << describeWindow (wav, 0.1, 0.4) << "\n" << result.lastLine();
            }
    }
}

TEST (HostPlayers, TabFollowsTheHostAndSendsItsNotes)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    HostDataRoot root (DemoInstrument::small, playersTimeoutMs);
    ASSERT_TRUE (root.ok);
    const auto tab = guitarProFixtures().getChildFile ("Demo v5.gp5");
    ASSERT_TRUE (tab.existsAsFile());
    const auto wav = root.file ("tab.wav"), mid = root.file ("tab.mid");
    CommandResult result;
    const auto json = root.run ({ "--tab", tab.getFullPathName(), "--play", "--seconds", "12", "--out",
                                  wav.getFullPathName(), "--midi-out", mid.getFullPathName() },
                                result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ ((int) json["nan_or_inf"], 0);   // the small instrument has no samples for most tab notes
    const auto notes = noteOns (mid);
    ASSERT_GT (notes.size(), 12u) << result.output;

    // MIDI out plays the loader's track in order, an octave above the tab pitch.
    const auto dump = runCommand ({ TORVELL_TABDUMP_PATH, "--bass", tab.getFullPathName() });
    ASSERT_EQ (dump.exitCode, 0) << dump.output;
    auto lines = juce::StringArray::fromLines (dump.output.trim());
    lines.removeRange (0, 2);   // "bass ..." and "track ..." headers
    ASSERT_GT (lines.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], " ", "");
        EXPECT_EQ (notes[(size_t) i], fields[1].getIntValue() + 12) << "note " << i;
    }
}

TEST (HostPlayers, TabWithoutHostPlayStaysSilent)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    HostDataRoot root (DemoInstrument::small, playersTimeoutMs);
    ASSERT_TRUE (root.ok);
    CommandResult result;
    const auto json = root.run ({ "--tab", guitarProFixtures().getChildFile ("Demo v5.gp5").getFullPathName(), "--seconds", "2" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ ((int) json["midi_out_notes"], 0);
}

TEST (HostPlayers, RiffPlaysThroughThePlugin)
{
    HostDataRoot root (DemoInstrument::small, playersTimeoutMs);
    ASSERT_TRUE (root.ok);
    const auto riff = juce::File (TORVELL_SOURCE_DIR).getChildFile ("resources/riffs/Groove n12 100.briff");
    ASSERT_TRUE (riff.existsAsFile());
    CommandResult result;
    // Riff play starts from key switch 106 once the state holds the riff.
    const auto json = root.run ({ "--riff", riff.getFullPathName(), "--play", "--seconds", "6", "--note", "0.05:106:100:0.05" },
                                result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GT ((double) json["peak"], 0.01) << result.output;
    EXPECT_GT ((int) json["midi_out_notes"], 4) << result.output;
}

TEST (HostPlayers, BadTabAndRiffFilesAreOneLineErrors)
{
    HostDataRoot root (DemoInstrument::small, playersTimeoutMs);
    ASSERT_TRUE (root.ok);
    const auto notRiff = root.file ("not.briff");
    ASSERT_TRUE (notRiff.replaceWithText ("<Other/>"));
    // A riff under a name the plug-in never reads a riff by.
    const auto otherName = root.file ("riff.xml");
    ASSERT_TRUE (otherName.replaceWithText ("<Riff Measures=\"1\"/>"));
    const std::pair<const char*, juce::String> cases[] {
        { "--tab", root.file ("missing.gp5").getFullPathName() },
        { "--riff", root.file ("missing.briff").getFullPathName() },
        { "--riff", notRiff.getFullPathName() },
        { "--riff", otherName.getFullPathName() },
    };
    for (const auto& [option, path] : cases)
    {
        CommandResult result;
        root.run ({ option, path, "--seconds", "0.1" }, result);
        EXPECT_NE (result.exitCode, 0) << option << " " << path;
        EXPECT_TRUE (result.lastLine().contains ("error")) << result.output;
    }
}

// The host reads a riff file as the plug-in does, through its riff reader:
// what reaches the state is the riff read, never the file's document. The
// document, text between elements included, was once pasted into the state,
// and the framework's one-line writer crashed on an element after text that
// has children or attributes long enough to wrap.
TEST (HostPlayers, ARiffFileNeverEndsTheHost)
{
    HostDataRoot root (DemoInstrument::small, playersTimeoutMs);
    ASSERT_TRUE (root.ok);
    const auto groove = juce::File (TORVELL_SOURCE_DIR).getChildFile ("resources/riffs/Groove n12 100.briff").loadFileAsString();
    ASSERT_TRUE (groove.contains ("\n  <String ID=\"3\">"));
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] {
        { "an element with a child after text", "<Riff>x<A><B/></A></Riff>" },
        { "a string's notes after a stray character", groove.replace ("\n  <String ID=\"3\">", "\n x<String ID=\"3\">") },
        { "a note whose attributes wrap, after text",
          "<Riff Measures=\"1\">x<Note Begin=\"1\" End=\"2\" Velocity=\"100\" Off-Velocity=\"64\" Articulation=\"Sus\" "
          "Fret=\"3\"/></Riff>" },
        { "an older riff's measure after text", "<Riff>-<Measure><String ID=\"1\"><Note Begin=\"1\" End=\"4\"/></String></Measure></Riff>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto riff = root.file ("r.briff");
        ASSERT_TRUE (riff.replaceWithText (c.text));
        CommandResult result;
        const auto json = root.run ({ "--riff", riff.getFullPathName(), "--seconds", "0.1" }, result);
        // Each is a riff the reader reads: it loads.
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE ((bool) json["loaded"]) << result.output;
    }
}

TEST (HostPlayers, WholeDemoTabStrikesEveryNoteOnce)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    // Repeats and endings expanded, ties not struck again, dead notes of
    // slapped or popped beats silent in MIDI out: 393 note-ons.
    HostDataRoot root (DemoInstrument::small, playersTimeoutMs);
    ASSERT_TRUE (root.ok);
    CommandResult result;
    const auto json = root.run ({ "--tab", guitarProFixtures().getChildFile ("Demo v5.gp5").getFullPathName(), "--play", "--seconds", "220" },
                                result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ ((int) json["midi_out_notes"], 393);
    EXPECT_EQ ((int) json["nan_or_inf"], 0);
}
