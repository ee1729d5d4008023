#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

/** The level figures of a render, gathered block by block: the peak and RMS
    of the finite samples of every output channel, and how many samples were
    not finite. Each channel's squares go to four running sums by the sample's
    index in the whole render (index mod 4), so the sums do not wait on one
    another and the figures do not depend on how the render was cut into
    blocks; the sums are added at the end, channel by channel.

    Filled by one thread (the render's) and read once it has ended. Sized
    before the render; `add` allocates nothing. */
class HostLevels
{
public:
    explicit HostLevels (int channels) : sumSquares ((size_t) std::max (0, channels)) {}

    /** Takes in frames [0, frames) of the buffer's first channels (at most
        the count given at construction). */
    void add (const juce::AudioBuffer<float>& audio, int frames) noexcept
    {
        const int channels = std::min ((int) sumSquares.size(), audio.getNumChannels());
        for (int c = 0; c < channels; ++c)
        {
            const float* samples = audio.getReadPointer (c);
            Lanes sums = sumSquares[(size_t) c];
            Lanes peaks {};
            const auto take = [&] (int lane, float v)
            {
                const double s = v;
                if (! std::isfinite (s))
                {
                    ++nonFinite;
                    return;
                }
                peaks[(size_t) lane] = std::max (peaks[(size_t) lane], std::abs (s));
                sums[(size_t) lane] += s * s;
                ++finite;
            };
            int i = 0;
            for (; i < frames && ((taken + i) & 3) != 0; ++i)
                take ((int) ((taken + i) & 3), samples[i]);
            for (; i + 4 <= frames; i += 4)
            {
                take (0, samples[i]);
                take (1, samples[i + 1]);
                take (2, samples[i + 2]);
                take (3, samples[i + 3]);
            }
            for (; i < frames; ++i)
                take ((int) ((taken + i) & 3), samples[i]);
            sumSquares[(size_t) c] = sums;
            for (const auto p : peaks)
                peakSeen = std::max (peakSeen, p);
        }
        taken += std::max (0, frames);
    }

    double getPeak() const noexcept { return peakSeen; }

    /** The RMS of every finite sample of every channel; 0 without one. */
    double getRms() const noexcept
    {
        double sum = 0.0;
        for (const auto& lanes : sumSquares)
            sum += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        return finite > 0 ? std::sqrt (sum / double (finite)) : 0.0;
    }

    juce::int64 getNonFinite() const noexcept { return nonFinite; }

private:
    using Lanes = std::array<double, 4>;
    std::vector<Lanes> sumSquares;
    double peakSeen = 0.0;
    juce::int64 nonFinite = 0, finite = 0, taken = 0;
};
