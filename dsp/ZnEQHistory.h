#pragma once

#include "dsp/EQHistoryData.h"
#include "dsp/EnvelopeDetectorV1.h"
#include "dsp/FFTBuffer.h"
#include "dsp/FFTResultInterpolator.h"
#include "dsp/FFTSampleCollector.h"
#include "dsp/ZnWaveHistory.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

/** The analysis half of an equaliser: input and output spectra 15 times a second and the output
    level meters, for the equaliser views.

    Threads: `updateHistory` runs on the audio thread (collecting, windowing, FFT and bin
    magnitudes into a preallocated frame; no allocation, no lock) and hands raw magnitude frames
    through two lock-free queues. `getHistoryData` runs on the view's timer: it turns a frame into
    display values (B-spline up to 5 kHz), smooths them and writes them out. `setPointNumber` and
    `setSampleRate` replace collectors, queues and grid; callers use them only while the
    equaliser is not watched. */
class ZnEQHistory
{
public:
    static constexpr int queueSlots = 32;
    static constexpr int meterDecimation = 882;

    ZnEQHistory();
    virtual ~ZnEQHistory() = default;

    /** Audio thread: isInput true for the signal before filtering, false after (also feeds the
        output meters when they are enabled). Blocks of any length. */
    void updateHistory (const juce::dsp::AudioBlock<float>& block, bool isInput) noexcept;

    /** Reader: takes at most one frame per queue, writes its smoothed values into the y of the
        first point-number entries (vectors shorter than that are left alone) and returns true when
        a frame was taken from either queue. */
    bool getHistoryData (std::vector<EQHistoryData>& input, std::vector<EQHistoryData>& output);

    /** Reader: forgets the smoothed spectra, so that the next frame starts from silence. Only
        the reader's own values are written; the audio thread may be in a block. */
    void clearSmoothing() noexcept;

    /** Changes the display point count; nothing when it is unchanged. */
    void setPointNumber (int points);
    int getPointNumber() const noexcept { return pointNumber_; }

    /** Re-rates the interpolator, collectors and smoothing (while not watched). */
    void setHistorySampleRate (float sampleRate);

    const FFTResultInterpolator& getInterpolator() const noexcept { return interpolator_; }
    const FFTSampleCollector& getCollector (bool input) const noexcept { return input ? *inputCollector_ : *outputCollector_; }
    double getRiseCoefficient() const noexcept { return rise_.getCoeff(); }
    double getFallCoefficient() const noexcept { return fall_.getCoeff(); }

    float updateRate = 50.0f;
    std::atomic<bool> metersEnabled { true };
    std::atomic<bool> spectrumEnabled { true };
    float analysisRate = 15.0f;

    ZnWaveHistory leftMeter, rightMeter;

private:
    void rebuildCollectorsAndQueues();
    void analyse (FFTSampleCollector& collector, FFTBuffer& queue) noexcept;
    bool takeFrame (FFTBuffer& queue, std::vector<double>& smoothed, std::vector<EQHistoryData>& out);

    int pointNumber_ = 501;
    std::unique_ptr<FFTSampleCollector> inputCollector_, outputCollector_;
    std::vector<double> inputSmoothed_, outputSmoothed_;
    std::unique_ptr<FFTBuffer> inputQueue_, outputQueue_;
    FFTResultInterpolator interpolator_;
    EnvelopeDetectorV1 rise_ { 0.01 }, fall_ { 0.2 };
    std::vector<double> fresh_;
    std::vector<double> frame_;     // audio thread: one frame of bin magnitudes
    std::vector<double> readFrame_; // reader: one frame taken from a queue
};
