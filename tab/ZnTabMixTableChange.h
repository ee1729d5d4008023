#pragma once

#include "tab/ZnTabMixTableItem.h"

#include <juce_core/juce_core.h>

/** The mix table read with a beat; tempo.value is beats per minute. */
struct ZnTabMixTableChange
{
    ZnTabMixTableItem volume, balance, chorus, reverb, phaser, tremolo, instrument;
    juce::String tempoName;
    ZnTabMixTableItem tempo;
    bool hideTempo = true;
};
