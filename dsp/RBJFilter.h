#pragma once

#include "dsp/SwitchableFilter.h"

#include <vector>

/** A switchable filter with a channel count, a copy-through form and magnitude curves.
    Threads: `process*` and `reset` belong to the audio side; the magnitude operations and the
    design operations of subclasses belong to one writer thread (the owner's parameter side). */
class RBJFilter : public SwitchableFilter
{
public:
    explicit RBJFilter (int numChannels) noexcept : numChannels_ (numChannels) {}

    int getNumChannels() const noexcept { return numChannels_; }

    /** Filters numSamples of input into output with channel's state (audio side). */
    virtual void process (int channel, const float* input, float* output, int numSamples) noexcept = 0;
    using SwitchableFilter::process;

    /** Resizes magnitudesDb to the size of angularFrequencies (radians per sample) and fills it
        with the magnitude in dB, floored at -100 dB. Allocates only when the output has to grow. */
    virtual void calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) const = 0;
    /** The magnitude in dB at one angular frequency (radians per sample). */
    virtual float magnitudeResponse (float angularFrequency) const = 0;
    /** Clears the filter memories (audio side). */
    virtual void reset() noexcept = 0;
    /** The Q a design uses for a band's Q value; unchanged here. */
    virtual float convertQ (float q) const noexcept { return q; }

    /** 20 log10 m floored at -100 dB; exactly -100 for 0 or a value that is not a number. */
    static float magnitudeToDb (double m) noexcept;

private:
    int numChannels_;
};
