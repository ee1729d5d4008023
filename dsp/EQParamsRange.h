#pragma once

#include <vector>

/** The equaliser's frequency axis (log10 of 20 Hz and 20 kHz) and the cut slopes in dB per octave
    of orders 1 to 6. Built when the program loads; read-only afterwards. */
struct EQParamsRange
{
    static const float minFreqInLog10;
    static const float maxFreqInLog10;
    static const std::vector<int> lhpfilterGains_;
};
