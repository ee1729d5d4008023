#pragma once

#include "dsp/DspDirectFormII.h"
#include "dsp/DspFilterDesignBase.h"

#include <array>
#include <type_traits>

namespace Dsp
{
/** A design with one state per channel. Processes in place; real-time safe. Before its first
    parameter set the design has no stages and passes audio through. */
template <class Design, int Channels, class StateType = DirectFormII>
class FilterDesign : public FilterDesignBase<Design>
{
public:
    using ChannelState = typename Design::template State<StateType>;

    int getNumChannels() const override { return Channels; }

    void reset() noexcept override
    {
        for (auto& s : states_)
            s.reset();
    }

    /** Every channel's block with its own state. */
    void process (int numSamples, float* const* channels) noexcept override { processBlock (numSamples, channels); }
    void process (int numSamples, double* const* channels) noexcept override { processBlock (numSamples, channels); }

    /** Channel 0's state only. */
    void processMono (int numSamples, float* samples) noexcept override
    {
        this->design_.process (numSamples, samples, states_[0]);
    }

    /** One sample through channel 0's and channel 1's states. */
    void process (float& left, float& right) noexcept override
    {
        if constexpr (Channels >= 2)
            this->design_.process (left, right, states_[0], states_[1]);
        else
            this->design_.process (1, &left, states_[0]);
    }

    const ChannelState& getState (int channel) const noexcept { return states_[(size_t) channel]; }

protected:
    template <typename Sample>
    void processBlock (int numSamples, Sample* const* channels) noexcept
    {
        if constexpr (Channels == 2 && std::is_same_v<Sample, float>)
        {
            states_[0].processStereo (states_[1], this->design_, channels[0], channels[1], numSamples);
            return;
        }
        for (int c = 0; c < Channels; ++c)
            this->design_.process (numSamples, channels[c], states_[(size_t) c]);
    }

    std::array<ChannelState, (size_t) Channels> states_ {};
};
} // namespace Dsp
