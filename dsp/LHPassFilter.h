#pragma once

#include "dsp/MITFilter.h"

/** A Butterworth low-cut or high-cut band of order 1 to 6 (writer side; see `MITFilter`). */
class LHPassFilter : public MITFilter
{
public:
    /** Designs the filter from the design's defaults with this rate (Hz), frequency (Hz, limited
        by `limitFrequency`), order and Q (through `convertQ`). The first set after construction
        takes effect at once; later ones glide over 2048 samples. */
    void prepare (float sampleRate, float frequency, int order, float q) noexcept;

protected:
    using MITFilter::MITFilter;

    /** The cut-off a `prepare` designs with. */
    virtual float limitFrequency (float sampleRate, float frequency) const noexcept = 0;
};
