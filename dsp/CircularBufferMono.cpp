/*
 * Holds the storage of the mono delay line, which can grow but never shrinks, while length_
 * decides how much of it is in use.
 */
#include "dsp/CircularBufferMono.h"

#include <algorithm>

CircularBufferMono::CircularBufferMono (float sampleRate, float seconds, int capacitySamples) : CircularBuffer (sampleRate, seconds)
{
    line_.reserve ((size_t) std::max (capacitySamples, length_));
    line_.assign ((size_t) length_, 0.0f);
}

void CircularBufferMono::resize() noexcept
{
    index_ = 0;
    // Samples already in the line are kept, as only reset clears them.
    if ((int) line_.size() < length_)
    {
        try
        {
            line_.resize ((size_t) length_, 0.0f);
        }
        catch (...)
        {
            // If growing fails, the length falls back to what is stored, so the index in process
            // stays inside the line.
            length_ = std::max (1, (int) line_.size());
        }
    }
    resizePending_.store (false);
}

void CircularBufferMono::reset() noexcept
{
    std::fill (line_.begin(), line_.end(), 0.0f);
    index_ = 0;
}
