#pragma once

#include <vector>

/** Gathers, for one signal, the last FFT-size samples before each analysis point; analysis
    points are hop = (int)(sample rate / analysis rate) samples apart. The buffer is 2 x FFT size
    floats (the FFT works in place on it). Allocated at construction; `collect` is real-time safe.
    Audio thread only. */
class FFTSampleCollector
{
public:
    FFTSampleCollector (int fftSize, float sampleRate, float analysisRate = 15.0f);

    /** Takes a block of channel 0; returns true when an analysis point fell inside it (the window
        in `buffer()` then ends exactly at that point). Samples after the point count towards the
        next hop. */
    bool collect (const float* samples, int numSamples) noexcept;

    /** Starts over empty at a new sample rate and analysis rate (the hop follows them), keeping
        the buffer's memory: the same as a new collector of this FFT size. Not while `collect`
        may run. */
    void restart (float sampleRate, float analysisRate) noexcept;

    std::vector<float>& buffer() noexcept { return buffer_; }
    int getHop() const noexcept { return hop_; }
    int getPosition() const noexcept { return position_; }
    int getFftSize() const noexcept { return fftSize_; }

private:
    std::vector<float> buffer_;
    float analysisRate_;
    int hop_;
    int position_ = 0;
    int fftSize_;
};
