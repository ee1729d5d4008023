#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A chord diagram shown above a beat: one fret per string of the track,
    string 1 first, -1 for a string not played. */
struct ZnTabChord
{
    ZnTabChord() = default;

    /** Makes a diagram of stringCount unplayed strings (none for 0 or less). */
    explicit ZnTabChord (int stringCount)
    {
        if (stringCount > 0)
            frets.assign ((size_t) stringCount, -1);
    }

    int firstFret = 0;
    std::vector<int> frets;
    juce::String name;
};
