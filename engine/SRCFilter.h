#pragma once

#include "dsp/Butterworth.h"
#include "dsp/DspDirectFormII.h"
#include "dsp/DspFilterDesign.h"

/** The decimator's anti-alias low-pass at the doubled rate: a 6th-order
    Butterworth design of two channels. Audio thread: process neither
    allocates nor locks. */
class SRCFilter
{
public:
    SRCFilter (float sampleRate, float cutoff, int order);

    /** One channel (channel 0's state), in place. */
    void process (int count, float* samples) noexcept { design.processMono (count, samples); }
    /** Two channels, in place. */
    void process (int count, float* const* channels) noexcept { design.process (count, channels); }
    /** Both channels' state cleared. */
    void reset() noexcept { design.reset(); }

private:
    Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII> design;
};
