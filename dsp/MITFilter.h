#pragma once

#include "dsp/DspFilter.h"
#include "dsp/RBJFilter.h"
#include "dsp/ZnTripleBuffer.h"

#include <memory>

/** A two-channel equaliser filter over a smoothed Butterworth design.

    Threads: the parameter operations (`assignParams`, `setParameter`, `prepare` of subclasses)
    and the magnitude operations belong to one writer thread at a time. A parameter set never
    touches the coefficients the audio thread is using: it is published, and the audio thread
    takes the newest set at the start of its next `process` or `processMono`, where the design
    applies it (at once for the first set, as a 2048-sample glide afterwards). Before the first
    set the filter passes audio through. */
class MITFilter : public RBJFilter
{
public:
    static constexpr int transitionSamples = 2048;

    ~MITFilter() override;

    // Audio side: no allocation, no lock.
    void process (int numSamples, float* const* channels) noexcept override;
    void processMono (int numSamples, float* samples) noexcept override;
    /** Does nothing for these filters: output is left untouched. */
    void process (int channel, const float* input, float* output, int numSamples) noexcept override;
    void reset() noexcept override;

    // Writer side.
    void calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) const override;
    float magnitudeResponse (float angularFrequency) const override;

    /** The design's default parameters, parameter index by id (-1 when absent) and the parameters
        last assigned. */
    Dsp::Params defaultParams() const;
    int findParamIndex (int paramId) const;
    Dsp::Params currentParams() const;
    /** Publishes a complete parameter set for the audio thread. */
    void assignParams (const Dsp::Params& params) noexcept;
    /** Writes one parameter (by id) into the current set and publishes the result; unknown ids
        are ignored. */
    void setParameter (int paramId, double value) noexcept;

    /** The design the audio thread runs, or null (audio side; for owners that inspect it there). */
    const Dsp::Filter* getDesign() const noexcept { return design_.get(); }

protected:
    /** audioDesign runs on the audio thread; shape is a copy of the same design kind that the
        writer side keeps in step for magnitude curves. Either may be null (no design). */
    MITFilter (std::unique_ptr<Dsp::Filter> audioDesign, std::unique_ptr<Dsp::Filter> shape) noexcept;

private:
    void takePendingParams() noexcept;

    std::unique_ptr<Dsp::Filter> design_;
    std::unique_ptr<Dsp::Filter> shape_;
    ZnTripleBuffer<Dsp::Params> pending_;
};
