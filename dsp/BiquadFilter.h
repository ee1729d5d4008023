#pragma once

#include "dsp/RBJBiquad.h"
#include "dsp/RBJFilter.h"
#include "dsp/ZnTripleBuffer.h"

#include <vector>

/** The design type of a `BiquadFilter`. */
enum class RBJFilterType : int
{
    highPass = 0,
    lowShelf = 1,
    peak = 2,
    highShelf = 3,
    lowPass = 4
};

/** A multichannel cookbook biquad: one section per channel, all with the same coefficients.

    Threads: `prepare` and the magnitude operations belong to one writer thread at a time.
    `prepare` never changes the coefficients under the audio thread: it publishes a new set that
    the audio side takes at the start of its next `process`, `processMono` or copy-through call.
    Histories are kept across designs. Outputs silence until the first accepted `prepare`. */
class BiquadFilter : public RBJFilter
{
public:
    explicit BiquadFilter (int numChannels);

    /** Designs the filter (writer side). Ignored, keeping the previous design, when the rate is not
        positive, the frequency is not strictly between 0 and half the rate, q < 1e-6, a value is
        not finite or the type is not one of the five. The gain (dB) is used by the shelves and
        the peak only. */
    void prepare (RBJFilterType type, float sampleRate, float frequency, float q, float gainDb) noexcept;

    // Audio side: real-time safe.
    void process (int numSamples, float* const* channelData) noexcept override;
    void processMono (int numSamples, float* samples) noexcept override;
    void process (int channel, const float* input, float* output, int numSamples) noexcept override;
    void reset() noexcept override;

    /** Audio side: filters[0] .. filters[count - 1] in turn over two channels in place, with
        results equal to the bit to each filter's own `process` in that order (every output rounded to
        float before the next filter). The filters run side by side per sample, both channels at
        once, so the sections' recursions overlap. A filter of another channel count runs its own
        `process` in its place. */
    static void processChain (BiquadFilter* const* filters, int count, int numSamples, float* const* channels) noexcept;

    // Writer side: from the last accepted design, in single precision.
    void calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) const override;
    float magnitudeResponse (float angularFrequency) const override;
    /** q x 0.7071: a band's Q value as the cookbook's Q. */
    float convertQ (float q) const noexcept override;

    /** The section of a channel (audio side; for inspection). */
    const RBJBiquad& getSection (int channel) const noexcept { return sections_[(size_t) channel]; }

private:
    struct Coefficients
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        float sampleRate = 44100.0f;
    };

    void takePendingCoefficients() noexcept;

    std::vector<RBJBiquad> sections_;
    Coefficients design_;
    ZnTripleBuffer<Coefficients> pending_;
};
