#pragma once

#include "dsp/ZnWaveSimple.h"

/** A meter queue of peak levels in dB. The producer feeds samples into a running peak (the largest
    value, not its magnitude) and inserts one value when due. */
class ZnWaveHistory : public ZnWaveSimple
{
public:
    /** floorDb is the value read from an empty queue; resetLevel (linear) is where the running
        peak restarts after each inserted value. */
    ZnWaveHistory (float sampleRate, float valueRate, int capacity, float floorDb, float resetLevel);

    /** Producer: the running peak takes value if it is larger. */
    void feed (float value) noexcept
    {
        if (value > peak_)
            peak_ = value;
    }

    /** Producer: pushes the running peak in dB and restarts it; when the queue is full the value
        is dropped and the peak keeps running. */
    void insert() noexcept;

    float getRunningPeak() const noexcept { return peak_; }
    float getFloorLevel() const noexcept { return floorDb_; }
    float getResetLevel() const noexcept { return resetLevel_; }

private:
    float floorDb_;
    float resetLevel_;
    float peak_;
};
