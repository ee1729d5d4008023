#pragma once

#include "dsp/DspFilterDesign.h"

#include <algorithm>

namespace Dsp
{
/** A design whose parameter changes glide: the first parameter set takes effect at once; every
    later set moves a transition filter linearly from the parameters in force to the new ones over
    transitionSamples samples, redesigning it at every sample (an order change passes through the
    orders between). Only `process` on float blocks and `processMono` glide; the double and
    one-sample forms run the main design. Real-time safe; one thread at a time. */
template <class Design, int Channels, class StateType = DirectFormII>
class SmoothedFilterDesign : public FilterDesign<Design, Channels, StateType>
{
public:
    explicit SmoothedFilterDesign (int transitionSamples) noexcept : transitionSamples_ (transitionSamples) {}

    void process (int numSamples, float* const* channels) noexcept override { processGlide (numSamples, channels, Channels); }

    void processMono (int numSamples, float* samples) noexcept override
    {
        float* const channels[1] = { samples };
        processGlide (numSamples, channels, 1);
    }

    using FilterDesign<Design, Channels, StateType>::process;

    int getTransitionSamples() const noexcept { return transitionSamples_; }
    /** -1 before the first parameter set, then the samples left in the running glide. */
    int getRemainingSamples() const noexcept { return remainingSamples_; }
    const Params& getTransitionParams() const noexcept { return transitionParams_; }

protected:
    void doSetParams (const Params& params) noexcept override
    {
        if (remainingSamples_ < 0)
        {
            remainingSamples_ = 0;
            transitionParams_ = params;
        }
        else
        {
            remainingSamples_ = transitionSamples_;
        }
        this->design_.setParams (params);
    }

private:
    void processGlide (int numSamples, float* const* channels, int numChannels) noexcept
    {
        const int k = std::max (0, std::min (remainingSamples_, numSamples));
        if (k > 0)
        {
            const Params& target = this->currentParams();
            double step[4];
            for (int i = 0; i < 4; ++i)
                step[i] = (target[i] - transitionParams_[i]) / remainingSamples_;

            for (int n = 0; n < k; ++n)
            {
                for (int i = 0; i < 4; ++i)
                    transitionParams_[i] += step[i];
                transitionFilter_.setParams (transitionParams_);

                for (int c = numChannels - 1; c >= 0; --c)
                    transitionFilter_.process (1, channels[c] + n, this->states_[(size_t) c]);
            }

            remainingSamples_ -= k;
            if (remainingSamples_ == 0)
                transitionParams_ = target;
        }

        if constexpr (Channels >= 2)
        {
            if (numChannels == 2)
            {
                this->states_[0].processStereo (this->states_[1], this->design_, channels[0] + k, channels[1] + k, numSamples - k);
                return;
            }
        }
        for (int c = 0; c < numChannels; ++c)
            this->design_.process (numSamples - k, channels[c] + k, this->states_[(size_t) c]);
    }

    Params transitionParams_ {};
    Design transitionFilter_;
    int transitionSamples_;
    int remainingSamples_ = -1;
};
} // namespace Dsp
