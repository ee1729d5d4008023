#pragma once

#include <atomic>

/** A delay line's length in samples and seconds. The change operations only set the length and
    the resize-pending flag; the owner applies them with `resize` on the audio thread. */
class CircularBuffer
{
public:
    virtual ~CircularBuffer() = default;

    /** length = max(1, floor(seconds x rate)); resize pending. */
    virtual void changeDelayTime (float seconds) noexcept;
    /** length = samples, time = samples / rate; resize pending. */
    virtual void changeDelaySamples (int samples) noexcept;
    /** length = max(1, floor(rate x time)); resize pending. */
    virtual void changeSampleRate (float sampleRate) noexcept;
    virtual void reset() noexcept = 0;
    virtual int getActualSize() const noexcept = 0;
    virtual void resize() noexcept = 0;

    bool isResizePending() const noexcept { return resizePending_.load(); }
    int getLength() const noexcept { return length_; }
    float getSampleRate() const noexcept { return sampleRate_; }
    float getDelayTime() const noexcept { return delayTime_; }

protected:
    CircularBuffer (float sampleRate, float seconds) noexcept;

    int index_ = 0;
    float sampleRate_;
    float delayTime_;
    int length_;
    std::atomic<bool> resizePending_ { false };
};
