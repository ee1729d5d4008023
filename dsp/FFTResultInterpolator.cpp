/*
 * Turns blocks of audio into the points of a spectrum curve. `reInit` derives the FFT, the window
 * and a logarithmic grid of display frequencies from the sample rate and point count, and must run
 * again after either setter before the new value counts. `analyse` then makes bin magnitudes on
 * the audio thread, and `interpolate` maps them onto the grid on the reader's side. Both lean on
 * the sizes `reInit` left behind, so it must not run alongside them.
 */
#include "dsp/FFTResultInterpolator.h"

#include "dsp/EQParamsRange.h"

#include <boost/math/interpolators/cardinal_cubic_b_spline.hpp>

#include <cmath>

FFTResultInterpolator::FFTResultInterpolator (float sampleRate, int pointCount)
    : sampleRate_ (sampleRate), pointCount_ (std::max (2, pointCount))
{
    reInit();
}

int FFTResultInterpolator::fftSizeFor (float fs) noexcept
{
    const auto near = [fs] (double r) { return std::abs ((double) fs - r) <= 0.1; };
    if (near (44100.0) || near (48000.0))
        return 2048;
    if ((double) fs < 44100.0)
        return 1024;
    if (near (88200.0) || near (96000.0))
        return 4096;
    return 8192;
}

void FFTResultInterpolator::reInit()
{
    fftSize_ = fftSizeFor (sampleRate_);
    // The FFT takes its size as a power of two: 2048 gives order 11.
    const int order = (int) std::lround (std::log2 ((double) fftSize_));
    fft_ = std::make_unique<juce::dsp::FFT> (order);
    window_ = std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize_, juce::dsp::WindowingFunction<float>::blackmanHarris, true);
    binWidth_ = sampleRate_ / (float) fftSize_;
    binsPerHz_ = 1.0f / binWidth_;

    frequencies_.resize ((size_t) pointCount_);
    binIndices_.resize ((size_t) pointCount_);
    // The points span one interval fewer than their count, so both ends of the range are on the
    // grid; the minimum of 2 points keeps the divisor above zero.
    const float step = (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) / (float) (pointCount_ - 1);
    float d = EQParamsRange::minFreqInLog10;
    const int lastBin = fftSize_ / 2;
    for (int i = 0; i < pointCount_; ++i, d += step)
    {
        frequencies_[(size_t) i] = std::pow (10.0f, d);
        // The clamp keeps the index inside the N / 2 + 1 magnitudes when a display frequency lies
        // above half the sample rate.
        binIndices_[(size_t) i] = std::min (lastBin, (int) std::floor (frequencies_[(size_t) i] * binsPerHz_));
    }
    // At 44.1 kHz with 2048 points a bin is about 21.53 Hz wide, so the spline's last bin is 232.
    splineBins_ = std::min (lastBin, (int) ((float) splineLimitHz * binsPerHz_));
}

void FFTResultInterpolator::analyse (float* buffer, double* magnitudes) noexcept
{
    if (window_ != nullptr)
        window_->multiplyWithWindowingTable (buffer, (size_t) fftSize_);
    if (fft_ != nullptr)
        fft_->performRealOnlyForwardTransform (buffer, true);
    // Entries 0 and 1 are the real and imaginary parts of bin 0; overwriting them drops the DC
    // reading but leaves a magnitude above zero.
    buffer[0] = 1e-14f;
    buffer[1] = 0.0f;
    for (int j = 0; j <= fftSize_ / 2; ++j)
        magnitudes[j] = std::hypot ((double) buffer[2 * j], (double) buffer[2 * j + 1]);
}

bool FFTResultInterpolator::interpolate (const double* magnitudes, std::vector<double>& fresh) const
{
    // Results gather in a local vector, so an early return or an exception leaves the caller's
    // curve intact.
    std::vector<double> values ((size_t) pointCount_);
    try
    {
        boost::math::interpolators::cardinal_cubic_b_spline<double> spline (magnitudes, (size_t) splineBins_ + 1, 0.0, (double) binWidth_);
        for (int i = 0; i < pointCount_; ++i)
        {
            const float f = frequencies_[(size_t) i];
            values[(size_t) i] = f <= (float) splineLimitHz ? (double) (float) spline ((double) f)
                                                            : magnitudes[binIndices_[(size_t) i]];
            if (! std::isfinite (values[(size_t) i]))
                return false;
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    fresh.swap (values);
    return true;
}
