// The tabdump tool, run as a program.
#include "TabTestSupport.h"

#include "TestSupport.h"

using namespace tabtest;

// Runs the tabdump program as a child process and judges it by its exit code and printed text
// alone. A good file gives a track line with the open-string pitches, then one line of three
// numbers per note; a bad one gives a single message and exit code 1. Output is split into lines
// without the empty ones, so the tests can address notes by their distance from the track line.
TEST (TabDumpTool, PrintsTracksAndFirstVoiceNotes)
{
    TAB_REQUIRE_DATA();
    const auto result = runCommand ({ TORVELL_TABDUMP_PATH, dataDir().getChildFile ("Demo v5.gp5").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray lines;
    lines.addLines (result.output);
    lines.removeEmptyStrings();
    // The whole line must match; indexOf gives -1 otherwise, and the assertion stops the test
    // before lines beside it are read.
    const int bass = lines.indexOf ("track 3 \"Bass\" strings=4 tuning=43,38,33,28");
    ASSERT_GE (bass, 0) << result.output;
    int notes = 0;
    int previous = -1;
    for (int i = bass + 1; i < lines.size() && ! lines[i].startsWith ("track "); ++i, ++notes)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], " ", "");
        ASSERT_EQ (fields.size(), 3) << lines[i];
        // Equal starts are allowed, since notes struck together share one; only a step back in
        // time fails.
        EXPECT_GE (fields[0].getIntValue(), previous);
        previous = fields[0].getIntValue();
        EXPECT_GT (fields[2].getIntValue(), 0);
    }
    EXPECT_EQ (notes, 381);
    // The first note starts at 0 and lasts 480, so the next one starts at 480.
    EXPECT_EQ (lines[bass + 1], "0 36 480");
    EXPECT_EQ (lines[bass + 2], "480 36 480");
}

TEST (TabDumpTool, BadInput)
{
    ScopedTempDir dir;
    const auto junk = dir.get().getChildFile ("junk.gp5");
    junk.replaceWithText ("FICHIER GUITAR PRO v5.10 but nothing more");
    for (const auto& path : { junk.getFullPathName(), dir.get().getChildFile ("missing.gp3").getFullPathName() })
    {
        const auto result = runCommand ({ TORVELL_TABDUMP_PATH, path });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_EQ (result.output.trim(), "load tab failed");
    }
    const auto help = runCommand ({ TORVELL_TABDUMP_PATH, "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("usage: tabdump"));
}

TEST (TabDumpTool, ReadsGpxAndGpFiles)
{
    TAB_REQUIRE_DATA();
    std::string outputs[2];
    int k = 0;
    for (const char* name : { "notes.gpx", "notes.gp" })
    {
        const auto result = runCommand ({ TORVELL_TABDUMP_PATH, dataDir().getChildFile (name).getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        juce::StringArray lines;
        lines.addLines (result.output);
        lines.removeEmptyStrings();
        EXPECT_EQ (lines[0], "track 0 \"\" strings=6 tuning=64,59,55,50,45,40");
        EXPECT_EQ (lines[1], "0 41 3840");
        EXPECT_EQ (lines[2], "3840 42 3840");
        outputs[k++] = result.output.toStdString();
    }
    // Both containers hold the same notes, so the text must not depend on which reader ran.
    EXPECT_EQ (outputs[0], outputs[1]);

    ScopedTempDir dir;
    const auto junk = dir.get().getChildFile ("junk.gpx");
    junk.replaceWithText ("BCFZ\xff\xff\xff\x7f");
    const auto archive = dir.get().getChildFile ("junk.gp");
    archive.replaceWithText ("PK not really");
    for (const auto& file : { junk, archive })
    {
        const auto result = runCommand ({ TORVELL_TABDUMP_PATH, file.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_EQ (result.output.trim(), "load tab failed");
    }
}
