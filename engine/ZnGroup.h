#pragma once

#include "engine/ZnCycleGroup.h"
#include "engine/ZnEnvelopeConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** One sample group (an articulation) of a loaded sample database. Built on
    a loading thread and read-only once the library publishes it. */
class ZnGroup
{
public:
    ~ZnGroup()
    {
        while (! cycleGroups.empty())
            cycleGroups.pop_back();   // last to first
    }

    int32_t groupId = 0;
    bool useLayerMap = true;
    std::string name;
    std::string dbName;
    std::vector<std::unique_ptr<ZnCycleGroup>> cycleGroups;
    /** noteRangeL of a cycle group -> number of this group's cycle groups
        with that noteRangeL (the velocity layers of that note). */
    std::map<int32_t, int32_t> layerCounts;
    ZnEnvelopeConfig envelope;
};
