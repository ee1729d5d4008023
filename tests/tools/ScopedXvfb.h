#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/types.h>

/** A virtual X screen of its own (Xvfb, 1400 x 1024 x 24 with GLX, wide enough for the
    global preset browser) for a
    program a test runs, so that its windows, clicks and grabs meet no
    window of another test running at the same time on a shared display.
    The server picks a free display number itself; it is ended with the
    object. `ok` says whether it runs. Test thread only. */
class ScopedXvfb
{
public:
    ScopedXvfb()
    {
        // The shell prints its process id, then becomes the server, which
        // prints the display number it took.
        if (! process.start ({ "sh", "-c",
                               "echo $$; exec Xvfb -displayfd 1 -screen 0 1400x1024x24 +extension GLX -nolisten tcp "
                               "2>/dev/null" },
                             juce::ChildProcess::wantStdOut))
            return;
        const auto pidLine = readLine(), displayLine = readLine();
        if (pidLine.isEmpty() || ! pidLine.containsOnly ("0123456789") || displayLine.isEmpty()
            || ! displayLine.containsOnly ("0123456789"))
            return;
        pid = (pid_t) pidLine.getIntValue();
        display = ":" + displayLine;
        ok = true;
    }

    ~ScopedXvfb()
    {
        if (pid > 0)
            ::kill (pid, SIGTERM);   // a clean end removes the server's lock file
        if (! process.waitForProcessToFinish (5000))
            process.kill();
    }

    /** The arguments that run a program on this screen: prepend them. */
    juce::StringArray envPrefix() const { return { "env", "-u", "XAUTHORITY", "DISPLAY=" + display }; }

    bool ok = false;
    juce::String display;

private:
    juce::String readLine()
    {
        juce::String line;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;
        return line.trim();
    }

    juce::ChildProcess process;
    pid_t pid = 0;
};

/** A screen of its own for the test, or the test skips. */
#define REQUIRE_SCREEN(screen) \
    ScopedXvfb screen;         \
    if (! screen.ok)           \
    GTEST_SKIP() << "needs Xvfb"
