#pragma once

#include "dsp/CircularBuffer.h"

#include <vector>

/** A mono delay line (the rack's 7 ms right-channel pre-delay). Its storage is reserved at
    construction for lengths up to `capacitySamples`, so `resize` on the audio thread never
    allocates for any rate up to 192 kHz at the construction time. */
class CircularBufferMono : public CircularBuffer
{
public:
    CircularBufferMono (float sampleRate, float seconds, int capacitySamples);

    /** Audio thread: index 0; grows the line with zeros to the length when shorter (never
        shrinks; beyond the reserved capacity it would allocate); clears the pending flag. */
    void resize() noexcept override;
    /** Zeroes the line, index 0. */
    void reset() noexcept override;
    int getActualSize() const noexcept override { return (int) line_.size(); }

    /** Audio thread: returns the sample that leaves the line and puts input in its place. */
    float process (float input) noexcept
    {
        const float out = line_[(size_t) index_];
        line_[(size_t) index_] = input;
        if (++index_ >= length_)
            index_ = 0;
        return out;
    }

private:
    std::vector<float> line_;
};
