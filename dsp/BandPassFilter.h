#pragma once

#include "dsp/MITFilter.h"

/** The solo audition's Butterworth band pass of order 1 to 6, set through `assignParams` or
    `setParameter` (centre frequency and bandwidth in Hz). */
class BandPassFilter : public MITFilter
{
public:
    BandPassFilter();
};
