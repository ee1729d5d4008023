#pragma once

#include "dsp/ZnGRHistory.h"
#include "dsp/ZnWaveHistory.h"

#include <atomic>
#include <utility>
#include <vector>

/** The compressor's meter feed: gain reduction and input and output peaks at 75 values a second.
    The effects rack fills the per-sample arrays (at most maxBlockSize entries) and calls
    `updateHistoryStereo` on the audio thread while `watching` is set; the compressor view sets and
    clears `watching` and pops the queues on the message thread. */
class CompHistory
{
public:
    static constexpr int maxBlockSize = 512;
    static constexpr float valueRate = 75.0f;
    static constexpr float floorDb = -70.0f;

    CompHistory();

    /** Set by the view while it shows the compressor; read by the audio thread once per sub-block. */
    std::atomic<bool> watching { false };

    ZnGRHistory gainReduction;
    ZnWaveHistory inputL, inputR, outputL, outputR;

    /** Filled by the rack per sample of the current sub-block (audio thread): (|l|, |r|) of the
        input, (l g, r g) of the output and the gain g. */
    std::vector<std::pair<float, float>> inputPairs;
    std::vector<std::pair<float, float>> outputPairs;
    std::vector<float> gains;

    /** 1 until the first stereo feed, then 2; the view pops the right-channel queues only at 2. */
    std::atomic<int> channelCount { 1 };

    /** Audio thread: feeds numSamples (clamped to 0..maxBlockSize) entries of the arrays; due
        values are inserted after their sample has been taken. No allocation. */
    void updateHistoryStereo (int numSamples) noexcept;

    /** Message thread: drops every value ready in the five queues. */
    void resetQueues() noexcept;

private:
    std::vector<int> duePositions_;
};
