#pragma once

#include <vector>

/** The compressor's gain table: entry i is the linear gain for input level start + i x step (dB).
    Built off the audio thread; owned by whoever holds it (pending slot, then the gain computer). */
struct ZnLKTable
{
    std::vector<double> values;
    double start = -60.0;
    double step = 0.05;
    double invStep = 20.0;
};
