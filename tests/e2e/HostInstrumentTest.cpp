// The plug-in as an instrument in torvell-host: a data root holding the
// small demo instrument (sustain samples on notes 40 to 42), notes in, audio
// and MIDI out.
#include "TestSupport.h"
#include "plugin/ZnProperty.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <gtest/gtest.h>

namespace
{
/** A data root of its own with the small demo instrument; settings may be
    changed per test. */
class InstrumentRoot
{
public:
    InstrumentRoot()
    {
        ok = TestDataRoot::install (dir.get());
        DemoInstrumentWriter::Options options;
        options.small = true;
        options.complements = 1;
        DemoInstrumentWriter writer (options);
        ok = ok && writer.write (instrumentFolder()).isEmpty();
        set ("NumComs", "1");
        set ("HasCmInst", "0");
        set ("midiOut", "true");
    }

    juce::File instrumentFolder() const { return maker().getChildFile ("QEL/Instrument"); }
    juce::File maker() const { return dir.get().getChildFile ("Olvar Sound"); }
    void set (const juce::String& key, const juce::String& value)
    {
        ZnProperty::setKeyIn (maker().getFullPathName(), "info", "QEL", key, value);
    }

    juce::var run (const juce::StringArray& extra, CommandResult& result) const
    {
        juce::StringArray args { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root", dir.path() };
        args.addArray (extra);
        result = runCommand (args);
        return juce::JSON::parse (result.lastLine());
    }

    ScopedTempDir dir;
    bool ok = false;
};
} // namespace

TEST (HostInstrument, KeySwitchAndNoteGiveAudioAndMidiOut)
{
    InstrumentRoot root;
    ASSERT_TRUE (root.ok);
    CommandResult result;
    const auto json = root.run ({ "--seconds", "1.5", "--note", "0.0:24:100:0.1", "--note", "0.2:40:100:0.6",
                                  "--note", "0.8:42:90:0.4" },
                                result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GT ((double) json["peak"], 0.01) << result.output;
    EXPECT_GT ((double) json["rms"], 0.001);
    EXPECT_EQ ((int) json["nan_or_inf"], 0);
    EXPECT_EQ ((int) json["midi_out_notes"], 2) << "the played notes, not the key switch";
}

TEST (HostInstrument, MidiOutOffSendsNothing)
{
    InstrumentRoot root;
    ASSERT_TRUE (root.ok);
    root.set ("midiOut", "false");
    CommandResult result;
    const auto json = root.run ({ "--seconds", "1", "--note", "0.1:41:100:0.5" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GT ((double) json["peak"], 0.01);
    EXPECT_EQ ((int) json["midi_out_notes"], 0);
}

TEST (HostInstrument, HostRatesAllSound)
{
    InstrumentRoot root;
    ASSERT_TRUE (root.ok);
    for (const char* rate : { "44100", "48000", "96000" })
    {
        CommandResult result;
        const auto json = root.run ({ "--rate", rate, "--seconds", "1", "--note", "0.1:40:100:0.5" }, result);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_GT ((double) json["peak"], 0.01) << rate;
        EXPECT_EQ ((int) json["nan_or_inf"], 0) << rate;
    }
}

TEST (HostInstrument, StateChunkRoundTripIsByteEqual)
{
    InstrumentRoot root;
    ASSERT_TRUE (root.ok);
    ScopedTempDir temp;
    const auto first = temp.get().getChildFile ("first.bin");
    const auto second = temp.get().getChildFile ("second.bin");
    CommandResult result;
    root.run ({ "--seconds", "0.1", "--state-out", first.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    root.run ({ "--seconds", "0.1", "--state-in", first.getFullPathName(), "--state-out", second.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    EXPECT_GT (a.getSize(), 9u);
    EXPECT_EQ (a, b);
}

TEST (HostInstrument, BadChunksAreRefusedAndTheInstancePlays)
{
    InstrumentRoot root;
    ASSERT_TRUE (root.ok);
    ScopedTempDir temp;
    const auto good = temp.get().getChildFile ("good.bin");
    CommandResult result;
    root.run ({ "--seconds", "0.1", "--state-out", good.getFullPathName() }, result);
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "magic only", juce::MemoryBlock ("VC2!", 4) },
        { "truncated", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() / 3) },
        { "garbage", juce::MemoryBlock ("VC2!\xff\xff\xff\x7fnot xml at all", 22) },
    };
    for (const auto& [name, bytes] : cases)
    {
        const auto file = temp.get().getChildFile (juce::String (name) + ".bin");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto json = root.run ({ "--seconds", "1", "--state-in", file.getFullPathName(), "--note", "0.1:41:100:0.5" }, result);
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.output;
        EXPECT_GT ((double) json["peak"], 0.01) << name;
    }
}

TEST (HostInstrument, MissingComplementStillPlaysTheMainDatabase)
{
    InstrumentRoot root;
    ASSERT_TRUE (root.ok);
    ASSERT_TRUE (root.instrumentFolder().getChildFile ("QELFgVaz1_DBConfig.cf").deleteFile());
    CommandResult result;
    const auto json = root.run ({ "--seconds", "1", "--note", "0.1:41:100:0.5" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GT ((double) json["peak"], 0.01);
}
