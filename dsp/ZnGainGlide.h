#pragma once

#include <algorithm>
#include <cmath>

/** A factor that glides in a straight line to each new target over a fixed time, so that a gain
    acting on the whole signal, or the mix of two versions of one signal, never jumps: the
    mixer's smoother glides with a time constant of 200 frames (4.5 ms at 44.1 kHz), and this
    glide takes `glideSeconds` (5 ms: 220 samples at 44.1 kHz, 240 at 48 kHz) whatever the
    distance. A new target during a glide starts a new one from where the factor is.

    Until it is first read after construction or `restart`, there is nothing to glide from: the
    first target read is taken at once (a prepare, or a reset, is followed by what is set before
    the first block, not by a glide from an older value).

    Threads: the owner's audio thread reads and advances it; `setRate` and `restart` run while
    no block is processed (the owner's preparation). No allocation, no lock; the same targets
    give the same factors run after run. Value is float or double. */
template <typename Value = float>
class ZnGainGlide
{
public:
    static constexpr double glideSeconds = 0.005;

    /** The glide's length for a rate (Hz), at least one sample. */
    static int lengthFor (double sampleRate) noexcept
    {
        return std::max (1, (int) std::lround (sampleRate * glideSeconds));
    }

    void setRate (double sampleRate) noexcept { length_ = lengthFor (sampleRate); }
    void setLength (int samples) noexcept { length_ = std::max (1, samples); }
    int getLength() const noexcept { return length_; }

    /** The next read takes its target at once. */
    void restart() noexcept { primed_ = false; }

    /** The factor of the next sample on the way to target (audio thread). */
    Value next (Value target) noexcept
    {
        retarget (target);
        if (remaining_ > 0)
        {
            --remaining_;
            value_ = remaining_ == 0 ? target_ : value_ + step_;
        }
        return value_;
    }

    /** Whether the next n samples toward target are all one factor (no glide runs or starts);
        `value()` is then that factor. Takes an unprimed target at once. */
    bool steadyAt (Value target) noexcept
    {
        retarget (target);
        return remaining_ == 0;
    }

    Value value() const noexcept { return value_; }
    /** Samples left in the glide that runs (0 when none does). */
    int remaining() const noexcept { return remaining_; }

    /** Multiplies n samples of each channel by the factor on its way to target, one step per
        sample shared by the channels. A steady factor of 1 leaves the samples as they are. */
    void apply (float* const* channels, int numChannels, int n, Value target) noexcept
    {
        if (steadyAt (target))
        {
            if (value_ != Value (1))
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        channels[c][i] = (float) (channels[c][i] * value_);
            return;
        }
        for (int i = 0; i < n; ++i)
        {
            const Value g = next (target);
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] = (float) (channels[c][i] * g);
        }
    }

private:
    void retarget (Value target) noexcept
    {
        if (! primed_)
        {
            primed_ = true;
            value_ = target_ = target;
            remaining_ = 0;
            return;
        }
        if (target == target_)
            return;
        target_ = target;
        remaining_ = length_;
        step_ = (target - value_) / (Value) length_;
    }

    Value value_ = 1, target_ = 1, step_ = 0;
    int remaining_ = 0;
    int length_ = 220;
    bool primed_ = false;
};

