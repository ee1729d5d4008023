#pragma once

#include "dsp/DspParamInfo.h"
#include "dsp/DspTypes.h"

#include <string>
#include <vector>

namespace Dsp
{
/** A filter with a design, a parameter table and per-channel state. One thread at a time:
    the owner serialises parameter sets against processing. The process operations are
    real-time safe (no allocation, no lock). */
class Filter
{
public:
    virtual ~Filter() = default;

    virtual int getKind() const = 0;
    virtual std::string getName() const = 0;
    virtual int getNumParams() const = 0;
    /** Index 0 .. getNumParams() - 1; any other index raises std::logic_error. */
    virtual ParamInfo getParamInfo (int index) const = 0;
    /** Allocates its result: not for the audio thread. */
    virtual std::vector<PoleZeroSet> getPoleZeros() const = 0;
    /** Complex response at f / sampleRate (cycles per sample) of the current design. */
    virtual complex_t response (double normalizedFrequency) const = 0;
    virtual int getNumChannels() const = 0;
    /** Clears the filter memories; parameters and coefficients stay. */
    virtual void reset() noexcept = 0;
    virtual void process (int numSamples, float* const* channels) noexcept = 0;
    virtual void process (int numSamples, double* const* channels) noexcept = 0;
    virtual void processMono (int numSamples, float* samples) noexcept = 0;
    virtual void process (float& left, float& right) noexcept = 0;

    /** For each index below getNumParams, the default value of its description. */
    Params defaultParams() const;
    /** The index of the parameter with this id, searching from the last index down; -1 when absent. */
    int findParamIndex (int paramId) const;
    /** Stores the parameters and sets the design from them. */
    void assignParams (const Params& params) noexcept;
    const Params& currentParams() const noexcept { return params_; }

protected:
    virtual void doSetParams (const Params& params) noexcept = 0;

private:
    Params params_ {};
};
} // namespace Dsp
