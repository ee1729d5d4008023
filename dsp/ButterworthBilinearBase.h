#pragma once

#include "dsp/ButterworthAnalogLowPass.h"
#include "dsp/DspPoleFilter.h"

namespace Dsp::Butterworth
{
/** The design both Butterworth passes share: the analog low-pass prototype
    mapped to the digital plane by the bilinear transform, with the frequency
    warp inverted for a high pass. Not thread-safe: design on the thread that
    processes, or while nothing processes. */
class BilinearBase : public PoleFilterBase<AnalogLowPass>
{
protected:
    /** Frequencies in Hz. Ignored (the previous design stays) unless
        0 < cutoff < sampleRate / 2, every value finite. */
    void design (int order, double sampleRate, double cutoffFrequency, double q, bool highPass) noexcept;
};
} // namespace Dsp::Butterworth
