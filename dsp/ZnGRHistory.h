#pragma once

#include "dsp/ZnWaveSimple.h"

/** A meter queue of gain reduction in dB: the producer keeps the smallest linear gain it is given
    (starting from 1) and inserts it when due. */
class ZnGRHistory : public ZnWaveSimple
{
public:
    ZnGRHistory (float sampleRate, float valueRate, int capacity, float emptyValue);

    /** Producer: the running gain takes gain if it is smaller. */
    void feed (float gain) noexcept
    {
        if (gain < gain_)
            gain_ = gain;
    }

    /** Producer: pushes the running gain in dB and restarts it at 1; a full queue drops the value
        and the gain keeps running. */
    void insert() noexcept;

    float getRunningGain() const noexcept { return gain_; }

private:
    float gain_ = 1.0f;
};
