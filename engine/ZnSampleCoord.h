#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

/** Loop and preload settings that replace a sample's own, keyed by root
    note, velocity layer and zero-based cycle. */
struct SampleCoord
{
    int32_t rootNote = 0;
    int32_t velLayer = 0;
    int32_t cycle = 0;
    int32_t useLoop = 0;
    int32_t loopStartPos = 0;
    int32_t loopEndPos = 0;
    int32_t cueStartPos = 0;
};

/** The overrides of one group; a list of them is sorted by groupName and
    each coords list by (rootNote, velLayer, cycle). */
struct SampleCoordGroup
{
    juce::String groupName;
    std::vector<SampleCoord> coords;
};
