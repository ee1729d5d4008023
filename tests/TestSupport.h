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

/** Runs a command, returning its exit code and what it printed. */
struct CommandResult
{
    int exitCode = -1;
    juce::String output;   // standard output and standard error
    /** The last non-empty line of the output. */
    juce::String lastLine() const;
};
CommandResult runCommand (const juce::StringArray& arguments, int timeoutMs = 120000);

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
