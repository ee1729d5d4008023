#pragma once

#include "dsp/ZnWaveSimple.h"

#include <utility>
#include <vector>

/** A meter queue of (level dB, gain dB) pairs for a delay echo: the producer keeps the largest
    level together with the gain that came with it. Always 44100 Hz, 50 values a second, capacity
    4, floor -200 dB. */
class ZnWaveSend : public ZnWaveSimple
{
public:
    ZnWaveSend();
    /** The arguments are not used: the queue is always made as the default one. */
    ZnWaveSend (float, float, double);

    int getSize() const noexcept override { return ZnWaveSimple::getSize(); }

    /** Producer: a new largest level replaces the running level and gain. */
    void feed (float level, float gain) noexcept
    {
        if (level > level_)
        {
            level_ = level;
            gain_ = gain;
        }
    }

    /** Producer: pushes (level dB, gain dB) and restarts level at 0 and gain at 1; a full queue
        drops the pair and the running values keep going. */
    void insert() noexcept;

    /** Consumer: pops one pair into out, or sets both members to the floor (-200). */
    void getValue (std::pair<float, float>& out) noexcept;
    using ZnWaveSimple::getValue;

    static constexpr float floorDb = -200.0f;

private:
    std::vector<std::pair<float, float>> pairs_;
    float level_ = 0.0f;
    float gain_ = 1.0f;
};
