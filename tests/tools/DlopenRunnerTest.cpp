// The plug-in's shared object, loaded with dlopen by our own runner, played,
// released and unloaded in one process: nothing of it may stay behind, also
// when the editor and its settings window were open up to the unload.
#include "TestSupport.h"
#include "tools/ScopedXvfb.h"

#include <gtest/gtest.h>

namespace
{
CommandResult runRunner (const juce::StringArray& extra)
{
    juce::StringArray args { TORVELL_DLOPEN_RUNNER_PATH };
    args.addArray (extra);
    return runCommand (args);
}

/** The runner ended well and each of its cycles left nothing behind. */
void expectCleanCycles (const CommandResult& result, int cycleCount)
{
    const auto json = juce::JSON::parse (result.lastLine());
    ASSERT_TRUE (json.isObject()) << result.output;
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE ((bool) json["ok"]) << result.output;

    const auto* cycles = json["cycles"].getArray();
    ASSERT_NE (cycles, nullptr);
    ASSERT_EQ (cycles->size(), cycleCount) << result.output;
    for (const auto& cycle : *cycles)
    {
        EXPECT_TRUE ((bool) cycle["unmapped"]) << "the object stayed mapped after dlclose: " << result.output;
        EXPECT_EQ (cycle["threads_left"].size(), 0) << result.output;
        EXPECT_EQ ((int) cycle["threads_after"], (int) cycle["threads_before"]);
        EXPECT_EQ ((int) cycle["run_loop_left"], 0) << result.output;
        EXPECT_TRUE ((bool) cycle["finite"]);
    }
}
} // namespace

TEST (DlopenRunner, LoadsPlaysAndUnloadsThePluginTwice)
{
    const auto result = runRunner ({ TORVELL_VST3_PATH, "--cycles", "2", "--blocks", "48",
                                     "--data-root", TestDataRoot::processRoot().getFullPathName() });
    expectCleanCycles (result, 2);
}

// Each cycle opens the editor in a window, opens the settings window by its
// button and closes it by the same button, which starts its 250 ms fade-out
// on a proxy window; then the editor closes and the plug-in unloads in the
// same breath. The fade must end with the editor, not in the framework's
// shutdown or after the code is gone. (make asan-unload runs 50 such cycles of the
// sanitized plug-in and runner; ten here keep the test short.)
TEST (DlopenRunner, ClosesTheEditorAndUnloadsWhileTheSettingsWindowFadesOut)
{
    REQUIRE_SCREEN (screen);
    auto args = screen.envPrefix();
    args.addArray ({ TORVELL_DLOPEN_RUNNER_PATH, TORVELL_VST3_PATH, "--editor", "--cycles", "10", "--blocks", "4",
                     "--data-root", TestDataRoot::processRoot().getFullPathName() });
    const auto result = runCommand (args, 240000);
    expectCleanCycles (result, 10);
}

TEST (DlopenRunner, BadInputGivesOneLineAndAnExitCode)
{
    ScopedTempDir dir;
    const auto notAnObject = dir.get().getChildFile ("Fake.so");
    ASSERT_TRUE (notAnObject.replaceWithText ("not an ELF file"));

    const juce::StringArray cases[] = {
        {},
        { TORVELL_VST3_PATH, "--cycles", "0" },
        { TORVELL_VST3_PATH, "--note", "1:200:100:4" },
        { TORVELL_VST3_PATH, "--block-size", "abc" },
        { TORVELL_VST3_PATH, "--unknown" },
        { dir.get().getChildFile ("Missing.vst3").getFullPathName() },
        { notAnObject.getFullPathName() },
    };
    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        const auto result = runRunner (args);
        EXPECT_NE (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.lastLine().isNotEmpty());
    }

    const auto help = runRunner ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("usage:"));
}
