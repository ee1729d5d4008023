#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::String layerCheckScript()
{
    return juce::File (TORVELL_SOURCE_DIR).getChildFile ("tools/check-layers.sh").getFullPathName();
}

CommandResult checkTree (const juce::File& root)
{
    return runCommand ({ "bash", layerCheckScript(), root.getFullPathName() });
}

struct IncludeCase
{
    const char* file;      // written under the tree root
    const char* include;   // the quoted include it holds
    bool allowed;
};
} // namespace

// One include planted in an otherwise clean tree: the check must pass exactly
// the includes that point down the layers.
TEST (LayerCheck, JudgesEachIncludeByTheLayersItJoins)
{
    const IncludeCase cases[] = {
        { "engine/ZnA.cpp", "plugin/ZnB.h", false },        // up
        { "dsp/ZnA.h", "engine/ZnB.h", false },             // up by one
        { "plugin/ZnA.cpp", "engine/ZnB.h", true },         // down
        { "foundation/ZnA.cpp", "foundation/ZnB.h", true }, // its own folder
        { "foundation/ZnA.cpp", "ZnB.h", true },            // beside it
        { "riffbox/ZnA.cpp", "tab/ZnB.h", false },          // tab sits above riffbox
        { "tab/ZnA.cpp", "riffbox/ZnB.h", true },
        { "fxui/ZnA.cpp", "settings/ZnB.h", false },        // pages at one level
        { "editor/ZnA.cpp", "fxui/ZnB.h", true },           // the editor hosts the pages
        { "ui/ZnA.cpp", "../plugin/ZnB.h", false },         // a way round the rule
        { "ui/ZnA.cpp", "ui/../plugin/ZnB.h", false },
        { "engine/ZnA.cpp", "tests/TestSupport.h", false }, // product code never uses tests
        { "tab/ZnA.cpp", "juce_core/juce_core.h", true },   // a library, not a layer
        { "ui/ZnA.cpp", "resources/BinaryData.h", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + " includes " + c.include);
        ScopedTempDir tree;
        for (auto* folder : { "foundation", "engine", "plugin", "ui" })
            tree.get().getChildFile (folder).getChildFile ("Clean.h").create();
        tree.get().getChildFile ("engine/Clean.h").replaceWithText ("#pragma once\n#include \"foundation/Clean.h\"\n");

        const auto file = tree.get().getChildFile (c.file);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("#pragma once\n\n#include <vector>\n#include \"" + juce::String (c.include) + "\"\n"));

        const auto result = checkTree (tree.get());
        EXPECT_EQ (result.exitCode, c.allowed ? 0 : 1) << result.output;
        if (! c.allowed)
        {
            EXPECT_TRUE (result.output.contains (juce::String (c.file) + ":4: includes " + c.include)) << result.output;
            EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
        }
        else
        {
            EXPECT_TRUE (result.output.trim().isEmpty()) << result.output;
        }
    }
}

TEST (LayerCheck, ProductTreeIsClean)
{
    const auto result = checkTree (juce::File (TORVELL_SOURCE_DIR));
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

TEST (LayerCheck, MissingTreeIsAnError)
{
    const auto result = checkTree (juce::File (TORVELL_SOURCE_DIR).getChildFile ("no-such-folder"));
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.output.contains ("no folder")) << result.output;
}
