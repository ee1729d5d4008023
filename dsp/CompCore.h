#pragma once

#include "dsp/AutoGainEnvelope.h"
#include "dsp/AttRelEnvelopeV1.h"
#include "dsp/CfAttRelEnvelope.h"
#include "dsp/EnvelopeDetectorV1.h"
#include "dsp/PeakAttRelEnvelope.h"
#include "dsp/ZnGainGlide.h"
#include "dsp/ZnLKTable.h"

#include <atomic>

/** The compressor's gain computer: level detector, crest factor, static curve lookup, gain
    smoothing and makeup. One call per stereo sample returns the gain for both channels.

    Threads: the process operations and the envelope states run on the audio thread only. The
    settings are relaxed atomics written by the parameter side (any thread) and read once per
    sample. The table pointer is set on the audio thread only (see `useTable`). No allocation,
    no lock. */
class CompCore
{
public:
    CompCore() noexcept;
    virtual ~CompCore() = default;

    /** x = max(|l|, |r|). */
    double processManualRelPeak (double x) noexcept;
    /** x = the square of the larger-magnitude sample. */
    double processManualRelRms (double x) noexcept;
    double processAutoRelPeak (double x) noexcept;
    double processAutoRelRms (double x) noexcept;

    /** Audio thread: numSamples stereo samples in place, each through the variant that rms and
        autoRelease choose: the detector value (max(|l|, |r|), or the square of the
        larger-magnitude sample), that variant's gain, both channels times the gain, exactly as
        one call of the process operation per sample does. smoothedGains, when not null, receives
        each sample's smoothed gain (as `getSmoothedGain` after that sample), as floats. */
    void processStereo (float* left, float* right, int numSamples, bool rms, bool autoRelease, float* smoothedGains = nullptr) noexcept;

    /** Audio thread: points the gain computer at table (null: gain 1 everywhere) and its start. */
    void useTable (const ZnLKTable* table) noexcept
    {
        table_ = table;
        tableStart_ = table != nullptr ? table->start : 0.0;
    }
    const ZnLKTable* getTable() const noexcept { return table_; }

    /** The static gain of the table at a detector level (linear; audio side or tests). */
    double staticGain (double level) const noexcept;

    /** While no block is processed: the detectors and the smoothed gain as at construction, so
        that what follows is compressed as a fresh instance would compress it. */
    void resetState() noexcept
    {
        smoothedGain_ = 1.0;
        level_ = 0.0;
        meanSquare_ = 0.0;
        crestPeak_ = 1e-6;
        crestAverage_ = 1e-6;
        autoMakeupState_ = 1.0;
    }

    double getSmoothedGain() const noexcept { return smoothedGain_; }

    /** The manual makeup glides to a new `makeupGain` over ZnGainGlide's time at this rate (Hz).
        Owner's preparation, while no sample is processed. */
    void setMakeupGlideRate (double sampleRate) noexcept { makeupGlide_.setRate (sampleRate); }
    /** The next sample takes the manual makeup at once (owner's preparation). */
    void restartMakeupGlide() noexcept { makeupGlide_.restart(); }
    double getLevel() const noexcept { return level_; }

    // Parameter side: relaxed atomics.
    std::atomic<double> makeupGain { 1.0 };
    std::atomic<float> attackMs { 1.0f };
    std::atomic<double> autoMakeupOffset { 1.0 };

    CfAttRelEnvelope gainEnvelope { 0.04, 0.25 };
    PeakAttRelEnvelope peakDetector { 0.001, 0.001 };
    AttRelEnvelopeV1 rmsDetector { 0.001, 0.001 };
    EnvelopeDetectorV1 crestAverager { 50.0 };
    CfAttRelEnvelope autoReleaseEnvelope { 1.0, 5000.0 };
    AutoGainEnvelope autoMakeupEnvelope { 10000.0 };
    std::atomic<bool> autoMakeup { false };

private:
    template <bool rms, bool autoRelease>
    void runStereo (float* left, float* right, int numSamples, float* smoothedGains) noexcept;
    void updateCrest (double x) noexcept;
    double peakLevel (double x) noexcept;
    double rmsLevel (double x) noexcept;
    double finish (double level, double x, const EnvelopeDetectorV1& attack, const EnvelopeDetectorV1& release) noexcept;

    const ZnLKTable* table_ = nullptr;
    double tableStart_ = 0.0;
    double smoothedGain_ = 1.0;
    double level_ = 0.0;
    double meanSquare_ = 0.0;
    double crestPeak_ = 1e-6;
    double crestAverage_ = 1e-6;
    double autoMakeupState_ = 1.0;
    ZnGainGlide<double> makeupGlide_;
};
