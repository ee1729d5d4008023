#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The developer's trace lines (settings, loads, construction, the streaming
    thread): silent unless the environment variable TORVELL_TRACE is set to a
    value other than empty or "0", then one whole line each on standard error.
    The variable is read once per process, on the first question.

    Write traces with TORVELL_TRACE_LOG (text): the text expression is not
    evaluated while tracing is off, so a silent trace costs an atomic load.

    A failure the user must know of is not a trace: it is written to standard
    error whatever this says.

    Threads: any thread but the audio thread (writing takes a lock and the
    console). Code that runs on the audio thread leaves a flag and lets the
    next control call write its line. */
class ZnTrace
{
public:
    ZnTrace() = delete;

    /** Whether trace lines are written. Any thread; lock-free. */
    static bool isOn() noexcept;

    /** Writes text and a line end to standard error in one piece (or hands it
        to a test's capture), whatever isOn says: call it through
        TORVELL_TRACE_LOG. */
    static void write (const juce::String& text);

    using Capture = std::function<void (const juce::String&)>;

    /** Test hook: while it lives, tracing is on or off as given, whatever the
        environment says; with a capture, the lines go there instead of to
        standard error (the capture runs on the tracing thread, under the
        facility's lock: it must not trace). Overrides nest; the test thread
        creates and ends them while no other thread traces. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (bool on, Capture capture = {});
        ~ScopedOverride();

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        int previousForced_ = -1;
        Capture previousCapture_;
    };
};

/** Writes the line that text (a juce::String expression) builds, only while
    tracing is on. */
#define TORVELL_TRACE_LOG(text)        \
    do                                 \
    {                                  \
        if (ZnTrace::isOn())           \
            ZnTrace::write (text);     \
    } while (false)
