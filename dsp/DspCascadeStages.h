#pragma once

#include "dsp/DspCascade.h"
#include "dsp/DspDirectFormII.h"

#include <algorithm>
#include <array>
#include <type_traits>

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

        /** numSamples of two channels in place, left with this state and right with rightState:
            per sample and channel exactly what `process` computes (the same operations in the
            same order), the two channels side by side so that their recursions overlap. */
        void processStereo (State& rightState, const Cascade& cascade, float* left, float* right, int numSamples) noexcept
        {
            if constexpr (std::is_same_v<StateType, DirectFormII>)
            {
                using Pair = double __attribute__ ((vector_size (16)));
                const int stages = std::min (cascade.getNumStages(), MaxStages);
                Pair a1[MaxStages], a2[MaxStages], b0[MaxStages], b1[MaxStages], b2[MaxStages];
                Pair d1[MaxStages], d2[MaxStages];
                for (int k = 0; k < stages; ++k)
                {
                    const Stage& s = cascade[k];
                    a1[k] = Pair { s.a1, s.a1 }, a2[k] = Pair { s.a2, s.a2 };
                    b0[k] = Pair { s.b0, s.b0 }, b1[k] = Pair { s.b1, s.b1 }, b2[k] = Pair { s.b2, s.b2 };
                    d1[k] = Pair { states_[(size_t) k].d1, rightState.states_[(size_t) k].d1 };
                    d2[k] = Pair { states_[(size_t) k].d2, rightState.states_[(size_t) k].d2 };
                }
                Pair guard { guard_, rightState.guard_ };
                const Pair zero {};
                for (int i = 0; i < numSamples; ++i)
                {
                    const Pair before = guard;
                    guard = -guard;
                    Pair out { (double) left[i], (double) right[i] };
                    for (int k = 0; k < stages; ++k)
                    {
                        // DirectFormII::process1, the first stage adding the guard.
                        const Pair w = out - a1[k] * d1[k] - a2[k] * d2[k] + (k == 0 ? -before : zero);
                        out = b0[k] * w + b1[k] * d1[k] + b2[k] * d2[k];
                        d2[k] = d1[k];
                        d1[k] = w;
                    }
                    left[i] = (float) out[0];
                    right[i] = (float) out[1];
                }
                for (int k = 0; k < stages; ++k)
                {
                    states_[(size_t) k].d1 = d1[k][0], states_[(size_t) k].d2 = d2[k][0];
                    rightState.states_[(size_t) k].d1 = d1[k][1], rightState.states_[(size_t) k].d2 = d2[k][1];
                }
                guard_ = guard[0];
                rightState.guard_ = guard[1];
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    left[i] = (float) process ((double) left[i], cascade);
                    right[i] = (float) rightState.process ((double) right[i], cascade);
                }
            }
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
