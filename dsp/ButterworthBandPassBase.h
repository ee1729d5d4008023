#pragma once

#include "dsp/ButterworthAnalogLowPass.h"
#include "dsp/DspPoleFilter.h"

namespace Dsp::Butterworth
{
/** Butterworth band pass (prototype resonance fixed at 0.7071) between centre - width/2 and
    centre + width/2. Not thread-safe: call `setup` on the thread that processes. */
class BandPassBase : public PoleFilterBase<AnalogLowPass>
{
public:
    /** Designs the filter. Frequencies in Hz; band edges outside (0, pi) are clamped. The call
        is ignored (the previous design stays) when the sample rate is not positive or a value
        is not finite. */
    void setup (int order, double sampleRate, double centerFrequency, double widthFrequency) noexcept;
};
} // namespace Dsp::Butterworth
