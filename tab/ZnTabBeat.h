#pragma once

#include "tab/ZnTabBeatEffect.h"
#include "tab/ZnTabMixTableChange.h"
#include "tab/ZnTabVoice.h"

#include <array>

/** One beat: two voices, the beat-wide effects and a summary of its notes'
    effects (set by the readers, never cleared). */
struct ZnTabBeat
{
    ZnTabBeat()
    {
        voices[0].index = 0;
        voices[1].index = 1;
    }

    ZnTabMixTableChange mixTableChange;
    juce::String text;
    int start = 960;
    ZnTabBeatEffect effect;
    bool beamedFromPrevious = false;
    bool beamedToNext = false;
    int tripletFeelPart = 0;       // 1 long, 2 short beat of a swung pair
    int x = 0;
    int beamIndex = -1;
    int hasTie = 0;
    bool hasPalmMute = false;
    bool hasHarmonic = false;
    int harmonicType = 0;
    bool hasStaccato = false;
    bool hasVibrato = false;
    bool hasTremoloPicking = false;
    ZnTabDuration tremoloPickingDuration;
    bool hasSlide = false;
    int slideType = 6;
    bool hasHammer = false;
    bool hasBend = false;
    bool hasGhostNote = false;
    bool hasDeadNote = false;
    int deadNoteVelocity = 0;
    bool hasTrill = false;
    bool hasAccent = false;
    std::array<ZnTabVoice, 2> voices;
    int id = -1;
    int dynamic = 0;
    bool graceBeat = false;

    /** True when a note of the first voice is tied to the beat before. */
    bool isTied() const
    {
        for (const auto& n : voices[0].notes)
            if (n.tied)
                return true;
        return false;
    }
};
