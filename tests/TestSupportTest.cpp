// The harness's runs of a child process (runCommand): a child reads as it
// ended. The framework's child process class reads 0 for a child that a
// signal ended, once it has reaped it; a host that died before its first
// line then passed every check that looks only for what is absent.
#include "TestSupport.h"
#include "e2e/HostDataRoot.h"

#include <gtest/gtest.h>

#include <csignal>

TEST (RunCommand, AChildReadsAsItEnded)
{
    constexpr int megabytes4 = 4 * 1024 * 1024;
    const struct
    {
        const char* what;
        juce::StringArray command;
        int timeoutMs;
        int exitCode;
        int signal;
        const char* lastLine;   // what the output's last line holds
        int outputBytes;        // the child's own output, -1: not counted
    } cases[] {
        { "ends itself with SIGSEGV", { "sh", "-c", "kill -SEGV $$" }, 60000, 128 + SIGSEGV, SIGSEGV,
          "runCommand: ended by signal 11 (SIGSEGV)", 0 },
        { "ends itself with SIGKILL after a line", { "sh", "-c", "echo started; kill -KILL $$" }, 60000, 128 + SIGKILL,
          SIGKILL, "runCommand: ended by signal 9 (SIGKILL)", 8 },
        { "ends itself with SIGSEGV while a process it started holds its output", { "sh", "-c", "sleep 3 & kill -SEGV $$" },
          1000, 128 + SIGSEGV, SIGSEGV, "held by a process it started", 0 },
        { "exits 3 after 4 MB on each stream",
          { "sh", "-c", "head -c 4194304 /dev/zero | tr '\\0' o; head -c 4194304 /dev/zero | tr '\\0' e >&2; exit 3" },
          60000, 3, 0, "", 2 * megabytes4 },
        { "closes its output and exits 2 s later", { "sh", "-c", "echo closing; exec >&- 2>&-; sleep 2" }, 60000, 0,
          0, "ms before the process ended", -1 },
        { "runs past its time limit holding its output", { "sh", "-c", "echo waiting; exec sleep 10" }, 500, -1, 0,
          "runCommand: still running after 500 ms: killed", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTempDir records;
        const auto result = runChildProcess (c.command, c.timeoutMs, records.get());
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output.substring (0, 200);
        EXPECT_EQ (result.signal, c.signal);
        if (*c.lastLine == 0)
        {
            EXPECT_EQ (result.output.length(), c.outputBytes) << "a plain exit adds nothing";
        }
        else
        {
            EXPECT_TRUE (result.lastLine().contains (c.lastLine)) << result.output;
            if (c.outputBytes >= 0)
            {
                EXPECT_EQ (result.output.upToFirstOccurrenceOf ("runCommand:", false, false).length(), c.outputBytes);
            }
        }

        // A run ended by a signal leaves its record: the signal and the
        // arguments (and the core, where the system writes one).
        const auto kept = records.get().findChildFiles (juce::File::findFiles, false, "*.txt");
        EXPECT_EQ (kept.size(), c.signal != 0 ? 1 : 0);
        if (c.signal != 0 && kept.size() == 1)
        {
            const auto record = kept[0].loadFileAsString();
            EXPECT_TRUE (result.output.contains (kept[0].getFullPathName())) << result.output;
            EXPECT_TRUE (record.startsWith ("signal: " + juce::String (c.signal) + " (")) << record;
            EXPECT_TRUE (record.contains ("\narguments: sh -c '" + c.command[2] + "'\n")) << record;
            EXPECT_TRUE (record.contains ("\ntest: RunCommand.AChildReadsAsItEnded\n")) << record;
            EXPECT_TRUE (record.contains ("\ncore: ")) << record;
        }
    }
}

// A host that dies before it writes a line, on the one run of
// HostStateFile.AFileTheReaderRefusesIsNotHandedOn that passes both state
// options (a wrapper kills itself in the host's place): that row checks an
// exit code of 0 and no warning, both of which an empty output met.
TEST (RunCommand, AHostRowFailsWhenTheHostDies)
{
    ScopedTempDir dir;
    const auto wrapper = dir.get().getChildFile ("dying-host");
    ASSERT_TRUE (wrapper.replaceWithText ("#!/bin/sh\n"
                                          "case \" $* \" in *\" --state-in \"*\" --restore \"*) kill -KILL $$ ;; esac\n"
                                          "exec \"$@\"\n",
                                          false, false, "\n"));
    ASSERT_TRUE (wrapper.setExecutePermission (true));
    const auto records = dir.get().getChildFile ("records");
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto run = runCommand ({ "env", "TORVELL_TEST_HOST_WRAPPER=" + wrapper.getFullPathName(),
                                   "TORVELL_TEST_SIGNAL_RECORDS=" + records.getFullPathName(), self,
                                   "--gtest_filter=HostStateFile.AFileTheReaderRefusesIsNotHandedOn" },
                                 4 * HostDataRoot::defaultTimeoutMs);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("[  FAILED  ] HostStateFile.AFileTheReaderRefusesIsNotHandedOn")) << run.output;
    EXPECT_TRUE (run.output.contains ("runCommand: ended by signal 9 (SIGKILL)")) << run.output;
    const auto kept = records.findChildFiles (juce::File::findFiles, false, "*-SIGKILL.txt");
    ASSERT_EQ (kept.size(), 1) << run.output;
    const auto record = kept[0].loadFileAsString();
    EXPECT_TRUE (record.contains ("\ntest: HostStateFile.AFileTheReaderRefusesIsNotHandedOn\n")) << record;
    EXPECT_TRUE (record.contains (" --state-in ") && record.contains (" --restore ")) << record;
}
