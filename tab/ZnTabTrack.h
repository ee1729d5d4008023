#pragma once

#include "tab/ZnTabMeasure.h"
#include "tab/ZnTabMidiChannel.h"
#include "tab/ZnTabString.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One track: its strings (string 1 first), MIDI settings and measures. */
struct ZnTabTrack
{
    int fretCount = 0;
    int number = 0;
    int capo = 0;
    bool percussion = false;
    bool twelveString = false;
    bool banjo = false;
    bool twoStaff = false;
    juce::String name;             // binary readers: length byte first
    std::vector<ZnTabMeasure> measures;
    std::vector<ZnTabString> strings;
    int port = 0;
    ZnTabMidiChannel channel;
    int colour = (int) 0xFFFF0000u;
    int width = 0;
};
