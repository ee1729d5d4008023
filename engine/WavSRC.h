#pragma once

#include "engine/SRC.h"

#include <array>
#include <memory>
#include <vector>

/** The conversion chain from the engine rate to one host rate: the stages
    in the order they run and the buffers between them.

    44.1 and 48 kHz need no stage; 32 kHz is 48 kHz decimated by 2/3; 64 kHz
    is 48 kHz doubled then decimated; 88.2/96 kHz are doubled once, 176.4/192
    kHz twice. Any other host rate is served by the general resampler from
    44.1 kHz (rates that are multiples of 11,025 Hz) or 48 kHz. Built on the
    message thread; process runs on the audio thread without allocating. */
class WavSRC
{
public:
    static constexpr int maxStages = 5;
    static constexpr int minHostRate = 8000;
    static constexpr int maxHostRate = 768000;

    /** The prototype taps the decimator's branches share out. */
    static const std::vector<float> coefficients2x_;

    explicit WavSRC (int hostRate, int maxHostFrames);

    /** Runs the chain on one channel (the stages' left state). */
    void process (const float* input, int inputCount, float* output, int outputCount) noexcept;
    /** Runs the chain on two channels; stage output counts come from
        prepareCounts. */
    void process (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept;

    /** Fills stageOutputCounts for hostFrames outputs and returns the engine
        frames the chain needs for them. */
    int prepareCounts (int hostFrames) noexcept;

    bool hasStages() const noexcept { return ! stages.empty(); }
    /** Every stage as new (audio thread; no allocation). */
    void reset() noexcept;
    /** Engine frames the chain may ask for one block of maxHostFrames. */
    int maxEngineFrames() const noexcept { return engineFramesLimit; }

    std::vector<std::unique_ptr<SRC>> stages;
    int engineRate = 44100;
    int hostRate = 44100;
    std::array<std::array<std::vector<float>, 2>, maxStages> stageBuffers;
    std::array<int, maxStages> stageOutputCounts {};

private:
    int engineFramesLimit = 0;
};
