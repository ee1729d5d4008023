// What the plug-in writes to the console of its host: a render of a few demo
// notes in torvell-host, standard output and standard error kept apart.
#include "HostDataRoot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Streams
{
    int exitCode = -1;
    juce::StringArray out, err;   // non-empty lines

    bool errHas (const char* prefix) const
    {
        for (const auto& line : err)
            if (line.startsWith (prefix))
                return true;
        return false;
    }
};

/** Renders a second of three demo notes with TORVELL_TRACE as given
    (nullptr: not set in the host's environment). */
Streams renderWithTrace (const HostDataRoot& root, const char* trace)
{
    const auto out = root.file ("stdout.txt"), err = root.file ("stderr.txt");
    juce::StringArray args { "bash", "-c", "out=$1 err=$2; shift 2; exec \"$@\" >\"$out\" 2>\"$err\"", "bash",
                             out.getFullPathName(), err.getFullPathName(), "env" };
    args.addArray (trace == nullptr ? juce::StringArray { "-u", "TORVELL_TRACE" }
                                    : juce::StringArray { "TORVELL_TRACE=" + juce::String (trace) });
    args.addArray ({ TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root", root.dir.path(), "--seconds", "1",
                     "--note", "0.0:40:100:0.3", "--note", "0.3:41:80:0.3", "--note", "0.6:42:110:0.3" });
    Streams s;
    s.exitCode = runCommand (args, HostDataRoot::defaultTimeoutMs).exitCode;
    s.out = juce::StringArray::fromLines (out.loadFileAsString());
    s.err = juce::StringArray::fromLines (err.loadFileAsString());
    s.out.removeEmptyStrings();
    s.err.removeEmptyStrings();
    return s;
}
} // namespace

TEST (HostConsole, QuietUnlessTracingIsAsked)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);

    const auto quiet = renderWithTrace (root, nullptr);
    ASSERT_EQ (quiet.exitCode, 0) << quiet.out.joinIntoString ("\n") << quiet.err.joinIntoString ("\n");
    ASSERT_EQ (quiet.out.size(), 1) << quiet.out.joinIntoString ("\n");
    EXPECT_TRUE (juce::JSON::parse (quiet.out[0]).isObject()) << quiet.out[0];
    EXPECT_TRUE (quiet.err.isEmpty()) << quiet.err.joinIntoString ("\n");

    const auto traced = renderWithTrace (root, "1");
    ASSERT_EQ (traced.exitCode, 0) << traced.err.joinIntoString ("\n");
    ASSERT_EQ (traced.out.size(), 1) << traced.out.joinIntoString ("\n");   // traces never go to standard output
    for (const char* prefix : { "set EQ sample rate:", "init, fst:", "prepare to play, sample rate:", "load ir:", "processor const" })
        EXPECT_TRUE (traced.errHas (prefix)) << prefix << "\n" << traced.err.joinIntoString ("\n");
}
