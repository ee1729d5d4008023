/*
 * Feeds the compressor's five meter queues from the per-sample arrays. For each block inputL works
 * out the sample positions at which a value is due, and every queue then inserts at those same
 * positions. This keeps the input, output and gain curves aligned in time, provided that all five
 * are always fed and inserted together.
 */
#include "dsp/CompHistory.h"

#include <algorithm>
#include <cmath>

namespace
{
// With 75 values a second this makes one value per 588 samples.
constexpr float meterRate = 44100.0f;
constexpr int queueCapacity = 4;
// -70 dB as a linear level, about 0.000316.
const float floorLevel = std::pow (10.0f, CompHistory::floorDb / 20.0f);
} // namespace

CompHistory::CompHistory()
    : gainReduction (meterRate, valueRate, queueCapacity, 1.0f),
      inputL (meterRate, valueRate, queueCapacity, floorDb, floorLevel),
      inputR (meterRate, valueRate, queueCapacity, floorDb, floorLevel),
      outputL (meterRate, valueRate, queueCapacity, floorDb, floorLevel),
      outputR (meterRate, valueRate, queueCapacity, floorDb, floorLevel),
      inputPairs ((size_t) maxBlockSize),
      outputPairs ((size_t) maxBlockSize),
      gains ((size_t) maxBlockSize)
{
    duePositions_.reserve ((size_t) maxBlockSize);
}

void CompHistory::updateHistoryStereo (int numSamples) noexcept
{
    // The arrays hold maxBlockSize entries, so a larger count is cut and a negative one feeds
    // nothing.
    const int n = std::clamp (numSamples, 0, maxBlockSize);
    channelCount.store (2, std::memory_order_relaxed);
    // Reserved for maxBlockSize positions at construction: never allocates here.
    inputL.checkAndInsert (n, duePositions_);

    // Walks the due positions alongside i, which relies on them being ascending and without
    // duplicates: a position that is passed by would hold up all later ones.
    size_t next = 0;
    for (int i = 0; i < n; ++i)
    {
        inputL.feed (inputPairs[(size_t) i].first);
        inputR.feed (inputPairs[(size_t) i].second);
        outputL.feed (outputPairs[(size_t) i].first);
        outputR.feed (outputPairs[(size_t) i].second);
        gainReduction.feed (gains[(size_t) i]);

        if (next < duePositions_.size() && duePositions_[next] == i)
        {
            ++next;
            inputL.insert();
            inputR.insert();
            outputL.insert();
            outputR.insert();
            gainReduction.insert();
        }
    }
}

void CompHistory::resetQueues() noexcept
{
    // Empties the queues only; channelCount keeps its value.
    gainReduction.reset();
    inputL.reset();
    inputR.reset();
    outputL.reset();
    outputR.reset();
}
