/*
 * Defines the axis ends, about 1.301 and 4.301, and slopes of 6 dB per order.
 */
#include "dsp/EQParamsRange.h"

#include <cmath>

const float EQParamsRange::minFreqInLog10 = std::log10 (20.0f);
const float EQParamsRange::maxFreqInLog10 = std::log10 (20000.0f);
const std::vector<int> EQParamsRange::lhpfilterGains_ { 6, 12, 18, 24, 30, 36 };
