/*
 * Turns the signal before and after an equaliser into smoothed spectra and level readings. On the
 * audio side updateHistory collects samples of the first channel and, at each analysis point,
 * pushes a frame of bin magnitudes into the input or the output queue. The reader's getHistoryData
 * pops those frames, interpolates them to the display points and smooths them over time.
 * Collectors, queues and frame vectors all take their sizes from the interpolator, so they have to
 * follow it whenever its FFT size or bin count changes.
 */
#include "dsp/ZnEQHistory.h"

#include <algorithm>
#include <cmath>

namespace
{
// -70 dB as a linear factor: 10^(-3.5), about 0.000316.
const float meterResetLevel = std::pow (10.0f, -70.0f / 20.0f);
}

ZnEQHistory::ZnEQHistory()
    : leftMeter (44100.0f, 50.0f, 4, -70.0f, meterResetLevel), rightMeter (44100.0f, 50.0f, 4, -70.0f, meterResetLevel),
      interpolator_ (44100.0f, 501)
{
    rebuildCollectorsAndQueues();
    inputSmoothed_.assign ((size_t) pointNumber_, 0.0);
    outputSmoothed_.assign ((size_t) pointNumber_, 0.0);
    fresh_.assign ((size_t) pointNumber_, 0.0);
}

void ZnEQHistory::rebuildCollectorsAndQueues()
{
    // The sizes are read from the interpolator, so any re-initialisation of it must come first.
    // Frames still waiting in the old queues are lost.
    const int n = interpolator_.getFftSize();
    inputCollector_ = std::make_unique<FFTSampleCollector> (n, interpolator_.getSampleRate(), analysisRate);
    outputCollector_ = std::make_unique<FFTSampleCollector> (n, interpolator_.getSampleRate(), analysisRate);
    inputQueue_ = std::make_unique<FFTBuffer> (interpolator_.getMagnitudeCount(), queueSlots, 1e-12);
    outputQueue_ = std::make_unique<FFTBuffer> (interpolator_.getMagnitudeCount(), queueSlots, 1e-12);
    frame_.assign ((size_t) interpolator_.getMagnitudeCount(), 0.0);
    readFrame_.assign ((size_t) interpolator_.getMagnitudeCount(), 0.0);
}

void ZnEQHistory::setHistorySampleRate (float sampleRate)
{
    if (interpolator_.getSampleRate() != sampleRate)
    {
        interpolator_.setSampleRate (sampleRate);
        interpolator_.reInit();
    }
    // The collectors start over for the new rate. They and the queues (whose frames hold one
    // magnitude per bin) are built anew only when the FFT size changed; otherwise their memory is
    // kept, so a new equaliser builds them once, not again at each re-rating.
    if (inputCollector_->getFftSize() == interpolator_.getFftSize()
        && inputQueue_->getPointCount() == interpolator_.getMagnitudeCount())
    {
        inputCollector_->restart (sampleRate, analysisRate);
        outputCollector_->restart (sampleRate, analysisRate);
    }
    else
    {
        rebuildCollectorsAndQueues();
    }
    rise_.setSampleRate (sampleRate);
    fall_.setSampleRate (sampleRate);
}

void ZnEQHistory::setPointNumber (int points)
{
    if (points == pointNumber_ || points < 2)
        return;
    pointNumber_ = points;
    if (interpolator_.getPointCount() != points)
    {
        interpolator_.setPointCount (points);
        interpolator_.reInit();
    }
    fresh_.resize ((size_t) points);
    rebuildCollectorsAndQueues();
    // Existing smoothed values stay at their index, although that index may now stand for another
    // frequency; added points start at 0.
    inputSmoothed_.resize ((size_t) points, 0.0);
    outputSmoothed_.resize ((size_t) points, 0.0);
}

void ZnEQHistory::analyse (FFTSampleCollector& collector, FFTBuffer& queue) noexcept
{
    interpolator_.analyse (collector.buffer().data(), frame_.data());
    queue.push (frame_.data());
}

void ZnEQHistory::updateHistory (const juce::dsp::AudioBlock<float>& block, bool isInput) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    if (n == 0 || channels == 0)
        return;

    if (spectrumEnabled.load (std::memory_order_relaxed))
    {
        FFTSampleCollector& collector = isInput ? *inputCollector_ : *outputCollector_;
        FFTBuffer& queue = isInput ? *inputQueue_ : *outputQueue_;
        const float* samples = block.getChannelPointer (0);
        // Feed in pieces no longer than a hop so that at most one analysis point falls in each.
        for (int done = 0; done < n;)
        {
            // The piece ends at the hop boundary at the latest. With a hop of 1000 and a position
            // of 900, a block of 250 goes in as 100 and, once the position is back at 0, 150.
            const int piece = std::min (n - done, collector.getHop() - collector.getPosition());
            if (collector.collect (samples + done, piece))
                analyse (collector, queue);
            done += piece;
        }
    }

    if (! isInput && metersEnabled.load (std::memory_order_relaxed))
    {
        const float* left = block.getChannelPointer (0);
        const float* right = channels > 1 ? block.getChannelPointer (1) : nullptr;
        for (int i = 0; i < n; ++i)
        {
            leftMeter.feed (left[i]);
            if (right != nullptr)
                rightMeter.feed (right[i]);
            // The left meter's count paces both channels, so the right value is inserted at the
            // same sample as the left one.
            if (leftMeter.countSample())
            {
                leftMeter.insert();
                if (right != nullptr)
                    rightMeter.insert();
            }
        }
    }
}

bool ZnEQHistory::takeFrame (FFTBuffer& queue, std::vector<double>& smoothed, std::vector<EQHistoryData>& out)
{
    if (! queue.pop (readFrame_.data()))
        return false;
    // If the interpolation gives nothing, the smoothed values stay as they were and are still
    // written out below.
    if (interpolator_.interpolate (readFrame_.data(), fresh_))
    {
        const double rise = rise_.getCoeff(), fall = fall_.getCoeff();
        for (size_t i = 0; i < smoothed.size() && i < fresh_.size(); ++i)
        {
            // One-pole smoothing with separate speeds up and down. With a coefficient of 0.25, a
            // value at 0 moves towards a steady 8 as 2, then 3.5.
            const double c = fresh_[i] > smoothed[i] ? rise : fall;
            smoothed[i] = fresh_[i] * c + smoothed[i] * (1.0 - c);
        }
    }
    if (out.size() >= smoothed.size())
        for (size_t i = 0; i < smoothed.size(); ++i)
            out[i].y = (float) smoothed[i];
    return true;
}

bool ZnEQHistory::getHistoryData (std::vector<EQHistoryData>& input, std::vector<EQHistoryData>& output)
{
    // Both calls run before the results are combined; inside a single || expression a frame from
    // the input queue would keep the output queue from being read.
    const bool a = takeFrame (*inputQueue_, inputSmoothed_, input);
    const bool b = takeFrame (*outputQueue_, outputSmoothed_, output);
    return a || b;
}

void ZnEQHistory::clearSmoothing() noexcept
{
    std::fill (inputSmoothed_.begin(), inputSmoothed_.end(), 0.0);
    std::fill (outputSmoothed_.begin(), outputSmoothed_.end(), 0.0);
}
