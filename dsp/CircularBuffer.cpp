/*
 * Keeps a delay's length in samples and in seconds consistent whichever of time, samples or rate
 * is changed, and flags the change for a later resize.
 */
#include "dsp/CircularBuffer.h"

#include <algorithm>
#include <cmath>

CircularBuffer::CircularBuffer (float sampleRate, float seconds) noexcept
    : sampleRate_ (sampleRate), delayTime_ (seconds), length_ (std::max (1, (int) std::floor (seconds * sampleRate)))
{
}

void CircularBuffer::changeDelayTime (float seconds) noexcept
{
    delayTime_ = seconds;
    // Fractions are dropped: 0.007 s at 44100 Hz is 308.7, so 308 samples. The minimum of 1 covers
    // zero and negative times.
    length_ = std::max (1, (int) std::floor (seconds * sampleRate_));
    resizePending_.exchange (true);
}

void CircularBuffer::changeDelaySamples (int samples) noexcept
{
    length_ = std::max (1, samples);
    // The time follows the clamped length, so a later rate change keeps the duration: 22050
    // samples at 44100 Hz are 0.5 s and become 24000 at 48000 Hz.
    delayTime_ = (float) length_ / sampleRate_;
    resizePending_.exchange (true);
}

void CircularBuffer::changeSampleRate (float sampleRate) noexcept
{
    sampleRate_ = sampleRate;
    length_ = std::max (1, (int) std::floor (sampleRate * delayTime_));
    resizePending_.exchange (true);
}
