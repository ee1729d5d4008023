// The tabdump tool, run as a program.
#include "TabTestSupport.h"

#include "TestSupport.h"

using namespace tabtest;

TEST (TabDumpTool, PrintsTracksAndFirstVoiceNotes)
{
    TAB_REQUIRE_DATA();
    const auto result = runCommand ({ TORVELL_TABDUMP_PATH, dataDir().getChildFile ("Demo v5.gp5").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray lines;
    lines.addLines (result.output);
    lines.removeEmptyStrings();
    const int bass = lines.indexOf ("track 3 \"Bass\" strings=4 tuning=43,38,33,28");
    ASSERT_GE (bass, 0) << result.output;
    int notes = 0;
    int previous = -1;
    for (int i = bass + 1; i < lines.size() && ! lines[i].startsWith ("track "); ++i, ++notes)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], " ", "");
        ASSERT_EQ (fields.size(), 3) << lines[i];
        EXPECT_GE (fields[0].getIntValue(), previous);
        previous = fields[0].getIntValue();
        EXPECT_GT (fields[2].getIntValue(), 0);
    }
    EXPECT_EQ (notes, 381);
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
