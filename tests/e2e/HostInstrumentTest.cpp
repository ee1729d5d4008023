// The plug-in as an instrument in torvell-host: a data root holding the
// small demo instrument (sustain samples on notes 40 to 42), notes in, audio
// and MIDI out.
#include "HostDataRoot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST (HostInstrument, KeySwitchAndNoteGiveAudioAndMidiOut)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    CommandResult result;
    // Key 24 lies outside the sampled notes 40 to 42 and is released before the first of them
    // starts. The last note ends at 1.2 s, within the 1.5 s render, so three keys go in and two
    // notes are expected out.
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
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    // The setting has to be in place before the run that is to read it.
    root.set ("midiOut", "false");
    CommandResult result;
    const auto json = root.run ({ "--seconds", "1", "--note", "0.1:41:100:0.5" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // A run that played nothing would send no notes either, so the sound is checked along with the
    // count.
    EXPECT_GT ((double) json["peak"], 0.01);
    EXPECT_EQ ((int) json["midi_out_notes"], 0);
}

TEST (HostInstrument, HostRatesAllSound)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    // The peak must pass the same bound at each rate, so a rate at which the instrument stays
    // silent fails under its own name.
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
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    ScopedTempDir temp;
    const auto first = temp.get().getChildFile ("first.bin");
    const auto second = temp.get().getChildFile ("second.bin");
    CommandResult result;
    root.run ({ "--seconds", "0.1", "--state-out", first.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The second run loads what the first one saved and saves it again without playing a note, so
    // anything lost or rewritten on the way through shows as a byte difference.
    root.run ({ "--seconds", "0.1", "--state-in", first.getFullPathName(), "--state-out", second.getFullPathName() }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    // Two empty chunks would be equal as well, so the size is checked before the bytes.
    EXPECT_GT (a.getSize(), 9u);
    EXPECT_EQ (a, b);
}

TEST (HostInstrument, BadChunksAreRefusedAndTheInstancePlays)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    ScopedTempDir temp;
    const auto good = temp.get().getChildFile ("good.bin");
    CommandResult result;
    // A real chunk is needed first, because the truncated case below keeps the first third of it:
    // a genuine beginning with the rest cut off.
    root.run ({ "--seconds", "0.1", "--state-out", good.getFullPathName() }, result);
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    // The sizes are given by hand and leave out the terminating zero: 4 bytes for the bare magic,
    // and 4 + 4 + 14 = 22 for the magic, four more bytes and the text.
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
        // A refused chunk must not end the run: the host still exits with 0, and the note at 0.1 s
        // must sound. Which settings the instance then uses is not checked.
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.output;
        EXPECT_GT ((double) json["peak"], 0.01) << name;
    }
}

TEST (HostInstrument, MissingComplementStillPlaysTheMainDatabase)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    // The file goes before the host starts, so the plug-in never sees it. A failed delete stops
    // the test, which would otherwise pass with the instrument complete.
    ASSERT_TRUE (root.instrumentFolder().getChildFile ("QELFgVaz1_DBConfig.cf").deleteFile());
    CommandResult result;
    const auto json = root.run ({ "--seconds", "1", "--note", "0.1:41:100:0.5" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GT ((double) json["peak"], 0.01);
}
