#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

/** A private data root holding the full demo instrument, made on first use
    and shared by every benchmark of the process: the data root is read once
    per process, so a second root would not be seen. */
struct BenchDemoRoot
{
    juce::File root = juce::File::createTempFile ("torvell-bench-root");
    juce::File folder = root.getChildFile ("Instrument");
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> loopedNotes;   // group, note

    BenchDemoRoot();
    ~BenchDemoRoot();
};

BenchDemoRoot& benchDemoRoot();
