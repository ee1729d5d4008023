#pragma once

#include "tab/ZnTabBendPoint.h"
#include "tab/ZnTabDuration.h"

#include <vector>

/** Effects of one note as read from a file. */
struct ZnTabNoteEffect
{
    bool bend = false;
    int bendType = 0;
    int bendValue = 0;
    std::vector<ZnTabBendPoint> bendPoints;
    bool harmonic = false;
    int harmonicType = 0;          // 0 natural, 1 artificial, 2 tapped, 3 pinch, 4 semi
    int harmonicData = 0;          // fret distance of an artificial harmonic
    bool grace = false;
    bool graceDead = false;
    int graceDuration = 0;
    int graceVelocity = 0;
    int graceFret = 0;
    int graceTransition = 0;
    bool trill = false;
    int trillFret = 0;
    ZnTabDuration trillDuration;
    bool tremoloPicking = false;
    ZnTabDuration tremoloPickingDuration;
    int leftFinger = 0;
    int rightFinger = 0;
    bool fingering = false;
    bool vibrato = false;
    bool deadNote = false;
    bool slide = false;
    int slideType = 6;             // 0 shift, 1 legato, 2 out down, 3 out up, 4 in from below, 5 in from above, 6 none
    bool hammer = false;
    bool ghostNote = false;
    bool accentuated = false;
    bool heavyAccentuated = false;
    bool palmMute = false;
    bool staccato = false;
    bool letRing = false;
};
