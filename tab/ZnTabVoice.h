#pragma once

#include "tab/ZnTabDuration.h"
#include "tab/ZnTabNote.h"

#include <vector>

/** One voice of a beat: its rhythm and its notes in reading order. */
struct ZnTabVoice
{
    ZnTabDuration duration;        // a whole note until read
    std::vector<ZnTabNote> notes;
    int index = 0;                 // 0 or 1
    bool empty = true;
};
