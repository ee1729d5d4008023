// The trace facility: off, the text is not built; on, whole lines; the
// environment decides once per process unless a test forces it.
#include "TestSupport.h"
#include "foundation/ZnTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST (ZnTrace, TextIsBuiltOnlyWhileOnAndOverridesNest)
{
    std::vector<juce::String> lines;
    int built = 0;
    auto text = [&built] (int n) { ++built; return "traced " + juce::String (n); };

    const ZnTrace::ScopedOverride off (false, [&lines] (const juce::String& l) { lines.push_back (l); });
    TORVELL_TRACE_LOG (text (1));
    EXPECT_FALSE (ZnTrace::isOn());
    EXPECT_EQ (built, 0);
    {
        const ZnTrace::ScopedOverride on (true, [&lines] (const juce::String& l) { lines.push_back ("inner " + l); });
        EXPECT_TRUE (ZnTrace::isOn());
        TORVELL_TRACE_LOG (text (2));
        if (false)
            TORVELL_TRACE_LOG (text (3));   // one statement: safe under an unbraced if
        else
            TORVELL_TRACE_LOG (text (4));
    }
    EXPECT_FALSE (ZnTrace::isOn());   // the outer override is back
    TORVELL_TRACE_LOG (text (5));
    EXPECT_EQ (built, 2);
    EXPECT_EQ (lines, (std::vector<juce::String> { "inner traced 2", "inner traced 4" }));
}

// Runs this test binary again with TORVELL_TRACE as given (nullptr: not set);
// the child writes one trace line.
TEST (ZnTrace, TheEnvironmentTurnsItOn)
{
    if (std::getenv ("TORVELL_TRACE_CHILD") != nullptr)
    {
        TORVELL_TRACE_LOG (juce::String ("child trace line"));
        return;
    }
    struct Case { const char* value; bool on; };
    const Case cases[] { { nullptr, false }, { "", false }, { "0", false }, { "1", true }, { "yes", true } };
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (const auto& c : cases)
    {
        juce::StringArray args { "env" };
        args.addArray (c.value == nullptr ? juce::StringArray { "-u", "TORVELL_TRACE" }
                                          : juce::StringArray { "TORVELL_TRACE=" + juce::String (c.value) });
        args.addArray ({ "TORVELL_TRACE_CHILD=1", self, "--gtest_filter=ZnTrace.TheEnvironmentTurnsItOn" });
        const auto result = runCommand (args);
        const auto label = c.value == nullptr ? juce::String ("unset") : "\"" + juce::String (c.value) + "\"";
        EXPECT_EQ (result.exitCode, 0) << label << result.output;
        EXPECT_TRUE (result.output.contains ("[  PASSED  ] 1 test")) << label << result.output;
        EXPECT_EQ (result.output.contains ("child trace line"), c.on) << label << result.output;
    }
}
