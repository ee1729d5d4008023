#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

/** The rhythm of a voice, a time-signature denominator, or a trill or
    tremolo-picking speed. A plain value type; lengths are in ticks, 960 per
    quarter note. */
struct ZnTabDuration
{
    static constexpr int wholeTicks = 3840;
    static constexpr int quarterTicks = 960;

    int value = 1;             // 1 whole, 2 half, 4 quarter ... 256
    bool dotted = false;
    bool doubleDotted = false;
    int division = 1;          // tuplet number as read
    int enters = 1;            // tuplet: notes played
    int times = 1;             // tuplet: in the time of
    int rhythmId = -1;         // score rhythm identifier, -1 for binary files

    /** Length without the tuplet factor, truncating at every step; 0 for a
        value of 0 or less (a duration that readers never keep). Any thread. */
    int getBaseLength() const noexcept
    {
        if (value <= 0)
            return 0;
        int t = wholeTicks / value;
        if (dotted)
            t = t + t / 2;
        else if (doubleDotted)
            t = t + (t * 3) / 4;
        return t;
    }

    /** Length in ticks, truncating at every step, computed in 64 bits so that
        no tuplet overflows it; 0 when value or enters is 0 or less, so that
        the function is total. The score reader refuses a rhythm whose length
        is not 1 or more. Any thread. */
    int64_t getExactLength() const noexcept
    {
        if (value <= 0 || enters <= 0)
            return 0;
        return (int64_t) getBaseLength() * times / enters;
    }

    /** getExactLength within the range of int (every duration a reader keeps
        lies far inside it). Any thread. */
    int getLength() const noexcept
    {
        return (int) std::clamp<int64_t> (getExactLength(), INT_MIN, INT_MAX);
    }
};
