/*
 * Stores the converted peak in the base class's ring between writeSlot() and finishWrite(), so the
 * consumer sees the index move only once the value is there.
 */
#include "dsp/ZnWaveHistory.h"

ZnWaveHistory::ZnWaveHistory (float sampleRate, float valueRate, int capacity, float floorDb, float resetLevel)
    : ZnWaveSimple (sampleRate, valueRate, capacity, floorDb), floorDb_ (floorDb), resetLevel_ (resetLevel), peak_ (resetLevel)
{
}

void ZnWaveHistory::insert() noexcept
{
    const int slot = writeSlot();
    if (slot < 0)
        return;
    ring_[(size_t) slot] = toDb (peak_);
    finishWrite();
    peak_ = resetLevel_;
}
