/*
 * Keeps its pairs in a vector of its own, indexed by the base class's slots, so pairs_ needs as
 * many entries as the ring: 4 in both.
 */
#include "dsp/ZnWaveSend.h"

ZnWaveSend::ZnWaveSend() : ZnWaveSimple (44100.0f, 50.0f, 4, floorDb), pairs_ (4, { floorDb, floorDb })
{
}

ZnWaveSend::ZnWaveSend (float, float, double) : ZnWaveSend()
{
}

void ZnWaveSend::insert() noexcept
{
    const int slot = writeSlot();
    if (slot < 0)
        return;
    // toDb() stops at -100, so stored silence differs from an empty queue's -200.
    pairs_[(size_t) slot] = { toDb (level_), toDb (gain_) };
    finishWrite();
    level_ = 0.0f;
    gain_ = 1.0f;
}

void ZnWaveSend::getValue (std::pair<float, float>& out) noexcept
{
    const int slot = readSlot();
    if (slot < 0)
    {
        out = { floorDb, floorDb };
        return;
    }
    out = pairs_[(size_t) slot];
    finishRead();
}
