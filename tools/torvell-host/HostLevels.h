#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** The level figures of a render, gathered block by block: the peak and RMS
    of the finite samples of every output channel, and how many samples were
    not finite. Each channel's squares are summed in sample order and the
    channels' sums added at the end, so the figures do not depend on how the
    render was cut into blocks.

    Filled by one thread (the render's) and read once it has ended. Sized
    before the render; `add` allocates nothing. */
class HostLevels
{
public:
    explicit HostLevels (int channels) : sumSquares ((size_t) std::max (0, channels), 0.0) {}

    /** Takes in frames [0, frames) of the buffer's first channels (at most
        the count given at construction). */
    void add (const juce::AudioBuffer<float>& audio, int frames) noexcept
    {
        const int channels = std::min ((int) sumSquares.size(), audio.getNumChannels());
        for (int c = 0; c < channels; ++c)
        {
            const float* samples = audio.getReadPointer (c);
            double sum = sumSquares[(size_t) c];
            for (int i = 0; i < frames; ++i)
            {
                const double s = samples[i];
                if (! std::isfinite (s))
                {
                    ++nonFinite;
                    continue;
                }
                peakSeen = std::max (peakSeen, std::abs (s));
                sum += s * s;
                ++finite;
            }
            sumSquares[(size_t) c] = sum;
        }
    }

    double getPeak() const noexcept { return peakSeen; }

    /** The RMS of every finite sample of every channel; 0 without one. */
    double getRms() const noexcept
    {
        double sum = 0.0;
        for (const auto s : sumSquares)
            sum += s;
        return finite > 0 ? std::sqrt (sum / double (finite)) : 0.0;
    }

    juce::int64 getNonFinite() const noexcept { return nonFinite; }

private:
    std::vector<double> sumSquares;
    double peakSeen = 0.0;
    juce::int64 nonFinite = 0, finite = 0;
};
