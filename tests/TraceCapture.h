#pragma once

#include "foundation/ZnTrace.h"

#include <algorithm>
#include <vector>

/** Turns tracing on for its lifetime and keeps the trace lines instead of
    writing them to standard error. Test thread; the lines are read once the
    threads that trace have finished or are quiet. */
class TraceCapture
{
public:
    std::vector<juce::String> lines;

    /** Whether a kept line starts with prefix. */
    bool has (const char* prefix) const
    {
        return std::any_of (lines.begin(), lines.end(), [prefix] (const juce::String& l) { return l.startsWith (prefix); });
    }

private:
    ZnTrace::ScopedOverride tracing_ { true, [this] (const juce::String& line) { lines.push_back (line); } };
};
