#pragma once

#include "tab/ZnTabBeam.h"
#include "tab/ZnTabBeat.h"
#include "tab/ZnTabMeasureHeader.h"

#include <vector>

/** One measure of one track: its beats in time order, beams, tuplet runs
    and a copy of the song's header for this measure. */
struct ZnTabMeasure
{
    std::vector<ZnTabBeat> beats;
    std::vector<ZnTabBeam> beams;
    std::vector<ZnTabBeam> tuplets;
    ZnTabMeasureHeader header;
    int x = 0;
    int voiceId = -1;
};
