/*
 * Collects peaks of the delay's input, return and send signals, sample by sample, and passes them
 * on at a fixed interval through six queues. The return meters also take the gain in force at each
 * sample.
 */
#include "dsp/ZnDelayHistory.h"

namespace
{
constexpr float delayMeterRate = 44100.0f;
constexpr int delayQueueCapacity = 4;
} // namespace

ZnDelayHistory::ZnDelayHistory()
    : inputL (delayMeterRate, valueRate, delayQueueCapacity, floorDb, 0.0f),
      inputR (delayMeterRate, valueRate, delayQueueCapacity, floorDb, 0.0f),
      sendL (delayMeterRate, valueRate, delayQueueCapacity, floorDb, 0.0f),
      sendR (delayMeterRate, valueRate, delayQueueCapacity, floorDb, 0.0f)
{
}

void ZnDelayHistory::updateHistoryStereo (float inL, float inR, float returnLeft, float returnRight, float sendLeft, float sendRight, float gain) noexcept
{
    inputL.feed (inL);
    inputR.feed (inR);
    returnL.feed (returnLeft, gain);
    returnR.feed (returnRight, gain);
    sendL.feed (sendLeft);
    sendR.feed (sendRight);

    // Only inputL keeps the count, so all six values are inserted on the same sample and stay
    // aligned. Feeding comes first so that the counted sample belongs to the value being closed.
    if (inputL.countSample())
    {
        inputL.insert();
        inputR.insert();
        returnL.insert();
        returnR.insert();
        sendL.insert();
        sendR.insert();
    }
}

void ZnDelayHistory::resetQueues() noexcept
{
    inputL.reset();
    inputR.reset();
    returnL.reset();
    returnR.reset();
    sendL.reset();
    sendR.reset();
}
