#pragma once

#include "dsp/ZnWaveHistory.h"
#include "dsp/ZnWaveSend.h"

#include <atomic>

/** The delay's meter feed: input, return (level with its gain) and send peaks at 50 values a
    second (882 samples). The rack calls `updateHistoryStereo` per sample of delay processing on
    the audio thread while `watching` is set; the delay view pops the queues on the message thread. */
class ZnDelayHistory
{
public:
    static constexpr float valueRate = 50.0f;
    static constexpr float floorDb = -200.0f;

    ZnDelayHistory();

    ZnWaveHistory inputL, inputR;
    ZnWaveSend returnL, returnR;
    ZnWaveHistory sendL, sendR;

    /** Set by the view while it shows the delay; read by the audio thread. */
    std::atomic<bool> watching { false };

    /** Audio thread: feeds one stereo sample; every 882nd counted sample inserts into all six
        queues in member order. No allocation. */
    void updateHistoryStereo (float inL, float inR, float returnLeft, float returnRight, float sendLeft, float sendRight, float gain) noexcept;

    /** Message thread: drops every value ready in the six queues. */
    void resetQueues() noexcept;
};
