#pragma once

/** One string of a track: number 1 is the highest string; value is the MIDI
    note of the open string. */
struct ZnTabString
{
    int number = 1;
    int value = 0;
};
