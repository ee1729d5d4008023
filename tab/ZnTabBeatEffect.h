/*
 * Plain storage for the effects of one beat; the defaults describe a beat with its flags off, no
 * stroke and no tremolo bar points.
 */
#pragma once

#include "tab/ZnTabBendPoint.h"
#include "tab/ZnTabChord.h"

#include <vector>

/** Effects that apply to a whole beat. */
struct ZnTabBeatEffect
{
    int strokeDirection = 0;       // 0 none, 1 up, 2 down
    int strokeValue = 0;
    bool rasgueado = false;
    int pickStroke = 0;
    bool hasPickStroke = false;
    // Starts with an empty fret list until a diagram is assigned.
    ZnTabChord chord;
    bool fadeIn = false;
    bool vibrato = false;
    bool hasTremoloBar = false;
    int tremoloBarType = 6;
    int tremoloBarValue = 0;
    std::vector<ZnTabBendPoint> tremoloBarPoints;
    bool tapping = false;
    bool slapping = false;
    bool popping = false;
};
