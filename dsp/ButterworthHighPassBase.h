#pragma once

#include "dsp/ButterworthBilinearBase.h"

namespace Dsp::Butterworth
{
/** Butterworth high pass with resonance, designed by the bilinear transform. Not thread-safe:
    call `setup` on the thread that processes, or while nothing processes. */
class HighPassBase : public BilinearBase
{
public:
    /** Designs the filter. Frequencies in Hz. The call is ignored (the previous design stays)
        unless 0 < cutoff < sampleRate / 2, every value finite. */
    void setup (int order, double sampleRate, double cutoffFrequency, double q) noexcept
    {
        design (order, sampleRate, cutoffFrequency, q, true);
    }
};
} // namespace Dsp::Butterworth
