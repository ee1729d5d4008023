#pragma once

#include "dsp/DspLayoutBase.h"
#include "dsp/DspStage.h"

namespace Dsp
{
/** A cascade of second-order sections over storage held by the enclosing `CascadeStages<N>`.
    Coefficients are changed only by `setLayout`, on the thread that processes (or while nothing
    processes). `response` and `process` allocate nothing. */
class Cascade
{
public:
    Cascade() = default;
    Cascade (const Cascade&) = delete;
    Cascade& operator= (const Cascade&) = delete;

    int getNumStages() const noexcept { return numStages_; }
    int getMaxStages() const noexcept { return maxStages_; }
    const Stage& operator[] (int index) const noexcept { return stages_[index]; }

    /** The per-stage gain factor applied by the last `setLayout`. */
    double getStageScale() const noexcept { return stageScale_; }

    /** Complex response at a frequency in cycles per sample (f / sampleRate). */
    complex_t response (double normalizedFrequency) const noexcept;

    /** Filters numSamples values in place with one channel's state (any `CascadeStages<N>::State`
        with N at least the number of stages). Real-time safe. */
    template <class StateType, typename Sample>
    void process (int numSamples, Sample* samples, StateType& state) const noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (Sample) state.process ((double) samples[i], *this);
    }

    /** One left and one right sample, each with its own state. Real-time safe. */
    template <class StateType>
    void process (float& left, float& right, StateType& leftState, StateType& rightState) const noexcept
    {
        left = (float) leftState.process ((double) left, *this);
        right = (float) rightState.process ((double) right, *this);
    }

    /** Loads the stages from a pole-zero layout and spreads the normalising gain evenly over them. */
    void setLayout (const LayoutBase& layout) noexcept;

protected:
    void setCascadeStorage (int maxStages, Stage* stages) noexcept
    {
        maxStages_ = maxStages;
        stages_ = stages;
        numStages_ = 0;
    }

private:
    static Stage stageFromSet (const PoleZeroSet& set) noexcept;

    int numStages_ = 0;
    int maxStages_ = 0;
    double stageScale_ = 1.0;
    Stage* stages_ = nullptr;
};
} // namespace Dsp
