#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include "tests/foundation/XmlShapes.h"

#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <thread>

/** A folder under the system's temporary folder, deleted with the object. */
class ScopedTempDir
{
public:
    ScopedTempDir();
    ~ScopedTempDir();
    const juce::File& get() const { return dir; }
    juce::String path() const { return dir.getFullPathName(); }

private:
    juce::File dir;
    JUCE_DECLARE_NON_COPYABLE (ScopedTempDir)
};

/** Lowers this process's file size limit while it lives, so that a write past
    the limit fails (EFBIG, the signal ignored) whatever the user's rights:
    root bypasses folder permissions but not this. Every thread of the
    process is held to it: keep the scope short. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        const rlimit lowered { bytes, previous.rlim_max };
        EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &lowered), 0);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};

/** Fixtures in a data root: the folders and settings files that the
    installation lays out. */
struct TestDataRoot
{
    /** The data root of this test process, laid out once by
        tools/install-data.sh before the application info is made. */
    static const juce::File& processRoot();

    /** Runs tools/install-data.sh into root; true on success. */
    static bool install (const juce::File& root, const juce::String& instDir = {});

    /** Writes a settings file for product and section in makerFolder with
        the given key/value pairs, in order. */
    static juce::File writeSettings (const juce::File& makerFolder, const juce::String& product,
                                     const juce::String& section,
                                     const std::vector<std::pair<juce::String, juce::String>>& entries);
};

/** The shared Guitar Pro files beside the clone (../shared/testdata/guitarpro). */
inline juce::File guitarProFixtures()
{
    return juce::File (juce::String (TORVELL_SOURCE_DIR)).getSiblingFile ("shared").getChildFile ("testdata/guitarpro");
}

/** Skips the calling test when the shared Guitar Pro files are not beside the clone. */
#define REQUIRE_GUITAR_PRO_FIXTURES()                                       \
    if (! guitarProFixtures().isDirectory())                                \
    GTEST_SKIP() << "no Guitar Pro fixtures at " << guitarProFixtures().getFullPathName()

/** How a command ran. */
struct CommandResult
{
    /** The command's exit status; 128 + n when signal n ended it; -1 when it
        could not start or ran past its time limit (it is then killed). */
    int exitCode = -1;
    /** The signal that ended the command, 0 when it exited (or was killed at
        its time limit). */
    int signal = 0;
    bool timedOut = false;
    /** Standard output and standard error as they came, then a line of
        runCommand's own for anything but a plain exit (see runCommand). */
    juce::String output;
    /** The last non-empty line of the output. */
    juce::String lastLine() const;
};

/** Runs a command and waits for it: arguments[0] is looked up on PATH when
    it names no folder; standard input is /dev/null, standard output and
    standard error share one pipe, read as they come (no output is too large).
    It returns once the command has ended and its output has closed, or after
    timeoutMs, when a command still running is killed.

    A plain exit adds nothing to the output. A line "runCommand: ..." after it
    names the signal that ended the command, the time limit, or output that
    closed well before the process ended (a command that closes its standard
    streams early and exits later).

    A command ended by a signal fails the calling test. Its record (the
    signal, the test, the arguments, the output) and its core file, where the
    system writes one (the core size limit is raised to its hard limit in the
    child; a core the kernel's pattern sends to a program or a folder of its
    own is named, not moved), are kept in the build folder's
    "signalled-runs", or in $TORVELL_TEST_SIGNAL_RECORDS when set. Any
    thread. */
CommandResult runCommand (const juce::StringArray& arguments, int timeoutMs = 120000);

/** runCommand without its verdict, for the harness's own tests: a command
    ended by a signal does not fail the calling test, and its record and core
    go to recordFolder (when it is File(), neither is kept and the child
    writes no core). */
CommandResult runChildProcess (const juce::StringArray& arguments, int timeoutMs, const juce::File& recordFolder);

/** Runs work on a new thread whose stack is stackBytes (a host's loading
    thread may have no more) and waits for it to end. A stack overflow there
    ends the test process. */
void runOnStackOf (size_t stackBytes, const std::function<void()>& work);


/** A named pipe at file, made for a read: a file from outside that reports no
    size and yields whatever its writer writes, as a file that grows after
    its size was asked. Fails the test when it cannot be made. */
juce::File makeNamedPipe (const juce::File& file);

/** Writes total bytes into the named pipe at file on a thread of its own,
    bytes over and over, while the code under test reads it. What the reader
    leaves unread ends the write early. join() also frees a writer still
    waiting for a reader that never opened the pipe. */
class PipeWriter
{
public:
    PipeWriter (const juce::File& pipe, const juce::MemoryBlock& bytes, size_t total);
    ~PipeWriter() { join(); }
    void join();

private:
    juce::File pipe;
    std::thread thread;
    JUCE_DECLARE_NON_COPYABLE (PipeWriter)
};
