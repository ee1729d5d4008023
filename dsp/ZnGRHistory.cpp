/*
 * Pushes the smallest gain gathered since the last successful insert, in dB, then starts again
 * from 1.
 */
#include "dsp/ZnGRHistory.h"

ZnGRHistory::ZnGRHistory (float sampleRate, float valueRate, int capacity, float emptyValue)
    : ZnWaveSimple (sampleRate, valueRate, capacity, emptyValue)
{
}

void ZnGRHistory::insert() noexcept
{
    const int slot = writeSlot();
    if (slot < 0)
        return;
    ring_[(size_t) slot] = toDb (gain_);
    finishWrite();
    gain_ = 1.0f;
}
