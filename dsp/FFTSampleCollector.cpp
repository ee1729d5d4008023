/*
 * Keeps only the samples that fall in the window before each analysis point, with `position_`
 * counting samples since the last point across calls.
 */
#include "dsp/FFTSampleCollector.h"

#include <algorithm>

FFTSampleCollector::FFTSampleCollector (int fftSize, float sampleRate, float analysisRate)
    : buffer_ ((size_t) (2 * std::max (1, fftSize)), 0.0f), analysisRate_ (analysisRate),
      hop_ (std::max (1, (int) (sampleRate / analysisRate))), fftSize_ (std::max (1, fftSize))
{
}

void FFTSampleCollector::restart (float sampleRate, float analysisRate) noexcept
{
    std::fill (buffer_.begin(), buffer_.end(), 0.0f);
    analysisRate_ = analysisRate;
    hop_ = std::max (1, (int) (sampleRate / analysisRate_));
    position_ = 0;
}

bool FFTSampleCollector::collect (const float* samples, int n) noexcept
{
    if (n <= 0)
        return false;
    const int H = hop_, N = fftSize_;
    const int end = position_ + n;
    // With a hop of 2940 and a window of 2048, the first 892 samples of a hop are only counted.
    if (end <= H - N)
    {
        position_ = end;
        return false;
    }
    if (end > H)
    {
        const int k = H - position_;
        const int c = std::min (k, N);
        std::copy (samples + k - c, samples + k, buffer_.data() + N - c);
        position_ = end - H;
        if (position_ >= H)
            position_ = 0;
        return true;
    }
    // With that hop, position 800 and a block of 512 give end 1312 and w 420: the block's last 420
    // samples fill the window's start.
    const int w = end - (H - N);
    const int c = std::min (w, n);
    std::copy (samples + n - c, samples + n, buffer_.data() + w - c);
    if (end == H)
    {
        position_ = 0;
        return true;
    }
    position_ = end;
    return false;
}
