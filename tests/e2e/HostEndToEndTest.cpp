// Loads the built bundle in torvell-host, as a host would, and checks what it reports.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Puts the bundle path and the data root shared by this test process before the extra arguments,
// and takes the last line of output as the report. Text that does not parse gives a void var,
// whose properties read as 0, so a check such as "nan_or_inf is 0" means something only after the
// exit code has been checked.
juce::var runHost (const juce::StringArray& extra, CommandResult& result)
{
    juce::StringArray args { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root", TestDataRoot::processRoot().getFullPathName() };
    args.addArray (extra);
    result = runCommand (args);
    return juce::JSON::parse (result.lastLine());
}
} // namespace

TEST (HostEndToEnd, BundleLoadsAndRendersASecondOfFiniteAudio)
{
    ScopedTempDir out;
    const auto wav = out.get().getChildFile ("one.wav");
    const auto midiOut = out.get().getChildFile ("out.mid");
    CommandResult result;
    // No "--rate" is passed, so the 48000 expected below is the host's default, and one second
    // must give exactly 48000 frames.
    const auto json = runHost ({ "--seconds", "1", "--note", "0.1:40:100:0.5", "--play", "--tempo", "100",
                                 "--out", wav.getFullPathName(), "--midi-out", midiOut.getFullPathName() },
                               result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (json.isObject()) << result.output;
    EXPECT_TRUE ((bool) json["loaded"]);
    EXPECT_EQ ((int) json["out_channels"], 2);
    EXPECT_EQ ((double) json["rate"], 48000.0);
    EXPECT_EQ ((juce::int64) json["frames"], 48000);
    EXPECT_EQ ((int) json["nan_or_inf"], 0);
    EXPECT_GE ((int) json["params"], 1);
    EXPECT_GT ((int) json["midi_cc_params"], 0) << "the wrapper's controller stand-ins are counted apart";
    // Only the presence of these keys is checked; a value of 0 passes.
    for (const char* key : { "peak", "rms", "midi_out_notes" })
        EXPECT_TRUE (json.hasProperty (key)) << key;

    // The WAV is 32-bit float stereo, one second long.
    juce::WavAudioFormat format;
    // The reader owns the stream from here on; true has the stream deleted as well when no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The length counts frames, not single samples, so stereo does not double it.
    EXPECT_EQ (reader->lengthInSamples, 48000);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    juce::FileInputStream midiStream (midiOut);
    juce::MidiFile midiFile;
    // This shows that the file parses as MIDI, not that it holds notes.
    EXPECT_TRUE (midiFile.readFrom (midiStream));
}

TEST (HostEndToEnd, RatesAndBlockSizes)
{
    // The first pair names the type that the braced ones after it take on. Both values stay text
    // because they go straight onto the command line.
    for (const auto& [rate, block] : { std::pair { "44100", "1" }, { "96000", "4096" }, { "22050", "333" } })
    {
        CommandResult result;
        const auto json = runHost ({ "--rate", rate, "--block", block, "--seconds", "0.25", "--note", "0:45:90:0.1" }, result);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ ((double) json["rate"], juce::String (rate).getDoubleValue());
        // A quarter second need not fill whole blocks: 24000 frames at 96000 Hz are five blocks of
        // 4096 and 3520 more. At 22050 Hz the product is 5512.5, which llround takes up to 5513.
        EXPECT_EQ ((juce::int64) json["frames"], (juce::int64) std::llround (juce::String (rate).getDoubleValue() * 0.25));
        EXPECT_EQ ((int) json["nan_or_inf"], 0);
    }
}

TEST (HostEndToEnd, ListParamsLeavesOutControllerStandIns)
{
    CommandResult result;
    const auto json = runHost ({ "--list-params", "--seconds", "0" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto lines = juce::StringArray::fromLines (result.output);
    int listed = 0;
    for (const auto& line : lines)
    {
        // A line with exactly five tab-separated fields counts as a parameter; other output, such
        // as the JSON report, is passed over.
        auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 5)
        {
            ++listed;
            EXPECT_FALSE (fields[1].startsWith ("MIDI CC")) << line;
        }
    }
    EXPECT_EQ (listed, (int) json["params"]);
}

TEST (HostEndToEnd, BadInputGivesOneLineErrorAndNonZeroExit)
{
    ScopedTempDir temp;
    const auto notMidi = temp.get().getChildFile ("bad.mid");
    notMidi.replaceWithText ("this is not a MIDI file");

    const juce::StringArray cases[] = {
        { TORVELL_HOST_PATH },
        { TORVELL_HOST_PATH, "/no/such/plugin.vst3" },
        { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--rate", "fast" },
        { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--note", "0:200:100:1" },
        { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--set", "999999=0.5", "--seconds", "0" },
        { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--midi", notMidi.getFullPathName() },
        { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--bogus" },
        { TORVELL_HOST_PATH, temp.path() },   // a folder that is no bundle
    };
    for (const auto& args : cases)
    {
        // These runs bypass runHost, which would always supply a valid bundle path and a data
        // root.
        const auto result = runCommand (args);
        EXPECT_NE (result.exitCode, 0) << args.joinIntoString (" ");
        // Only the last line is tested, so output printed before the error does no harm.
        EXPECT_TRUE (result.lastLine().startsWith ("torvell-host: error:")) << result.output;
    }

    const auto help = runCommand ({ TORVELL_HOST_PATH, "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("usage: torvell-host"));
}

TEST (DemoBassline, WritesAPlayableMidiFile)
{
    ScopedTempDir temp;
    const auto mid = temp.get().getChildFile ("line.mid");
    const auto made = runCommand ({ TORVELL_BASSLINE_PATH, mid.getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;

    juce::FileInputStream stream (mid);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (stream));
    int noteOns = 0;
    // isNoteOn() treats a note-on of velocity 0 as a note-off, so releases written that way are
    // not counted.
    for (auto* e : *file.getTrack (0))
        noteOns += e->message.isNoteOn() ? 1 : 0;
    EXPECT_GT (noteOns, 8);

    CommandResult result;
    // With no "--seconds" given, the host has to find the render length itself; the check below
    // wants at least 384000 frames, 8 s at the default rate.
    const auto json = runHost ({ "--midi", mid.getFullPathName(), "--play" }, result);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GE ((double) (juce::int64) json["frames"] / 48000.0, 8.0) << "the render covers the whole line";
}

TEST (PluginBundle, SharedObjectExportsTheVst3EntryPoints)
{
    const auto so = juce::File (TORVELL_VST3_PATH).getChildFile ("Contents/x86_64-linux/Torvell.so");
    ASSERT_TRUE (so.existsAsFile()) << so.getFullPathName();
    // RTLD_NOW resolves every undefined function at load, so a missing dependency fails here and
    // not at a first call. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded
    // later.
    void* handle = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    for (const char* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (handle, symbol), nullptr) << symbol;
    dlclose (handle);
}
