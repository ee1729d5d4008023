#pragma once

#include "engine/ZnSample.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZnGroup;

/** The round-robin recordings of one note range and velocity layer of a
    group. `samples` is fixed once the library publishes the group; the
    round-robin state is atomic because lookups of every instance that plays
    the database advance it on their audio threads. */
struct ZnCycleGroup
{
    ~ZnCycleGroup()
    {
        while (! samples.empty())
            samples.pop_back();   // last to first
    }

    std::vector<std::unique_ptr<ZnSample>> samples;
    int32_t cycleGroupId = 0;
    int32_t noteRangeL = 0;
    int32_t noteRangeR = 0;
    int32_t velBottom = 0;
    int32_t velTop = 0;
    int32_t velLayer = 0;
    std::atomic<int32_t> position { 0 };
    std::atomic<int32_t> rotation { 0 };
    ZnGroup* owner = nullptr;
};
