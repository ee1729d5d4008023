#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** FFT size, FFT engine, window and display grid of the equaliser's spectrum, and the turning of
    bin magnitudes into display values (a cubic B-spline through the bins up to 5 kHz, the bin at or
    below each display frequency above).

    Threads: `reInit` and the setters run while nobody analyses (construction, re-rating, point
    count changes before a view shows). `analyse` runs on the audio thread and never allocates;
    `interpolate` runs on the reader's thread and allocates the spline. */
class FFTResultInterpolator
{
public:
    static constexpr int splineLimitHz = 5000;

    FFTResultInterpolator (float sampleRate = 44100.0f, int pointCount = 501);

    /** N: 1024 below 44.1 kHz; 2048 within 0.1 Hz of 44.1 or 48 kHz; 4096 within 0.1 Hz of 88.2 or
        96 kHz; else 8192. */
    static int fftSizeFor (float sampleRate) noexcept;

    void setSampleRate (float sampleRate) { sampleRate_ = sampleRate; }
    void setPointCount (int points) { pointCount_ = std::max (2, points); }
    /** Recomputes FFT, window and grid from the sample rate and point count. */
    void reInit();

    /** Audio thread: windows and transforms buffer (2 N floats) in place and writes the N / 2 + 1
        bin magnitudes, bin 0 forced to 1e-14. */
    void analyse (float* buffer, double* magnitudes) noexcept;
    /** Reader: display values (point count) from N / 2 + 1 magnitudes; false, leaving fresh as it
        was, when the spline refuses them (a value that is not finite). */
    bool interpolate (const double* magnitudes, std::vector<double>& fresh) const;

    int getFftSize() const noexcept { return fftSize_; }
    int getMagnitudeCount() const noexcept { return fftSize_ / 2 + 1; }
    int getSplineBinCount() const noexcept { return splineBins_; }
    int getPointCount() const noexcept { return pointCount_; }
    float getSampleRate() const noexcept { return sampleRate_; }
    float getBinWidth() const noexcept { return binWidth_; }
    const std::vector<float>& getDisplayFrequencies() const noexcept { return frequencies_; }
    const std::vector<int>& getBinIndices() const noexcept { return binIndices_; }

private:
    float sampleRate_;
    int pointCount_;
    std::unique_ptr<juce::dsp::FFT> fft_;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window_;
    std::vector<float> frequencies_;
    std::vector<int> binIndices_;
    int splineBins_ = 0;
    float binsPerHz_ = 0.0f;
    float binWidth_ = 0.0f;
    int fftSize_ = 0;
};
