#pragma once

/** One controller change of a mix table: new value, transition length and
    whether it applies to every track. */
struct ZnTabMixTableItem
{
    int value = 0;
    int duration = 0;
    bool allTracks = false;
};
