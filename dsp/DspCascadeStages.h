#pragma once

#include "dsp/DspCascade.h"
#include "dsp/DspDirectFormII.h"

#include <array>

namespace Dsp
{
/** Fixed storage for a cascade of at most MaxStages sections, and the matching channel state. */
template <int MaxStages>
class CascadeStages
{
public:
    static constexpr int maxStages = MaxStages;

    /** The state of one channel: a denormal guard and one section memory per stage.
        Audio-thread state; no allocation. */
    template <class StateType>
    class State
    {
    public:
        /** Clears every section memory; the guard keeps its current sign. */
        void reset() noexcept
        {
            for (auto& s : states_)
                s.reset();
        }

        /** One sample through the first numStages sections of the cascade. The first section
            adds the alternating guard (-1e-8, +1e-8, ... for a fresh state). */
        double process (double in, const Cascade& cascade) noexcept
        {
            const double before = guard_;
            guard_ = -guard_;
            const int stages = std::min (cascade.getNumStages(), MaxStages);
            double out = in;
            for (int i = 0; i < stages; ++i)
                out = states_[(size_t) i].process1 (out, cascade[i], i == 0 ? -before : 0.0);
            return out;
        }

        double getGuard() const noexcept { return guard_; }

    private:
        double guard_ = 1e-8;
        std::array<StateType, (size_t) MaxStages> states_ {};
    };

protected:
    std::array<Stage, (size_t) MaxStages> stageStorage_ {};
};
} // namespace Dsp
