/*
 * Computes one gain per stereo sample from a detector value x. Each process variant runs x through
 * the peak or RMS detector, and finish looks the level up in the static curve, smooths the gain
 * and adds manual or automatic makeup. The auto-release variants first derive the release time
 * from the crest factor. All variants share level_ and smoothedGain_, so switching between them
 * carries on from the current state.
 */
#include "dsp/CompCore.h"

#include <algorithm>
#include <cmath>

namespace
{
double toDbFloored (double v) noexcept
{
    // Zero and negative input skip the logarithm; 0.5 gives -6.02 dB, and anything quieter than
    // -100 dB reads as -100.
    return v <= 0.0 ? -100.0 : std::max ((20.0 / 2.302585092994045684) * std::log (v), -100.0);
}
} // namespace

CompCore::CompCore() noexcept = default;

double CompCore::staticGain (double level) const noexcept
{
    const ZnLKTable* table = table_;
    if (table == nullptr || table->values.size() < 2)
        return 1.0;
    const double levelDb = toDbFloored (level);
    if (levelDb <= tableStart_)
        return 1.0;
    // Levels above full scale read the curve just below 0 dB, so the gain stops changing there.
    const double d = level > 1.0 ? -0.001 : levelDb;
    // The interpolation reads entry i + 1, so the last usable index is size - 2.
    const int last = (int) table->values.size() - 2;
    // d is above the table's start here, so truncation is the floor.
    const int i = std::clamp ((int) ((d - table->start) * table->invStep), 0, last);
    const double xi = table->start + (double) i * table->step;
    // Linear interpolation: with start -60, step 0.5 and invStep 2, a level of -59.8 dB gives i =
    // 0 and weights 0.4 for entry 1 and 0.6 for entry 0.
    return (table->values[(size_t) i + 1] * (d - xi) + table->values[(size_t) i] * (xi + table->step - d)) * table->invStep;
}

void CompCore::updateCrest (double x) noexcept
{
    const double a = crestAverager.getCoeff();
    // The peak jumps up at once and falls back at the averager's speed; the average uses that
    // speed in both directions.
    crestPeak_ = std::max (x, crestPeak_ + a * (x - crestPeak_));
    crestAverage_ = crestAverage_ + a * (x - crestAverage_);
    // Spiky material releases faster: a peak of 0.5 over an average of 0.25 is a crest of 2, and
    // with a 1 ms attack r is 249 ms, while a steady signal gives 499 ms.
    const double r = 500.0 / (crestPeak_ / crestAverage_) - (double) attackMs.load (std::memory_order_relaxed);
    // The fallback covers a negative r as well as the NaN that 0 / 0 gives, since a comparison
    // with NaN is false.
    autoReleaseEnvelope.setRelease (r > 0.0 ? r : 1e-6);
}

double CompCore::peakLevel (double x) noexcept
{
    if (x > level_)
    {
        const double alpha = peakDetector.attack().getCoeff();
        level_ = alpha * x + (1.0 - alpha) * level_;
    }
    else
    {
        // Release decays towards zero, not towards x; once the level drops below x the attack
        // branch takes over again.
        level_ = level_ * (1.0 - peakDetector.release().getCoeff());
    }
    return level_;
}

double CompCore::rmsLevel (double x) noexcept
{
    // x must already be squared: the mean of squares is what gets smoothed, and the level is its
    // root.
    const double k = x <= meanSquare_ ? rmsDetector.release().getCoeff() : rmsDetector.attack().getCoeff();
    meanSquare_ = k * x + (1.0 - k) * meanSquare_;
    level_ = std::sqrt (meanSquare_);
    return level_;
}

double CompCore::finish (double level, double x, const EnvelopeDetectorV1& attack, const EnvelopeDetectorV1& release) noexcept
{
    const double g = staticGain (level);
    // A gain that rises or holds uses the release coefficient, a falling one the attack
    // coefficient.
    const double k = smoothedGain_ <= g ? release.getCoeff() : attack.getCoeff();
    smoothedGain_ = g * k + (1.0 - k) * smoothedGain_;

    if (! autoMakeup.load (std::memory_order_relaxed))
        return (double) (float) (smoothedGain_ * makeupGlide_.next (makeupGain.load (std::memory_order_relaxed)));

    const double xDb = (double) (float) toDbFloored (x);
    const double G = toDbFloored (smoothedGain_) - autoMakeupOffset.load (std::memory_order_relaxed);
    const double s = autoMakeupState_ + (G - autoMakeupState_) * autoMakeupEnvelope.getCoeff();
    // Limits the makeup so that the output stays at 0 dB: with G = -4, s = -10 and xDb = -2 the
    // sum is +4, so the state becomes -6, the gain +2 dB and the result 0 dB.
    autoMakeupState_ = (G - s) + xDb > 0.0 ? xDb + G : s;
    const double outDb = G - autoMakeupState_;
    return outDb <= -100.0 ? 0.0 : (double) (float) std::pow (10.0, outDb / 20.0);
}

double CompCore::processManualRelPeak (double x) noexcept
{
    return finish (peakLevel (x), x, gainEnvelope.attack(), gainEnvelope.release());
}

double CompCore::processManualRelRms (double x) noexcept
{
    return finish (rmsLevel (x), x, gainEnvelope.attack(), gainEnvelope.release());
}

double CompCore::processAutoRelPeak (double x) noexcept
{
    // Has to run before finish, which reads the release coefficient set here for the same sample.
    updateCrest (x);
    return finish (peakLevel (x), x, autoReleaseEnvelope.attack(), autoReleaseEnvelope.release());
}

double CompCore::processAutoRelRms (double x) noexcept
{
    updateCrest (x);
    return finish (rmsLevel (x), x, autoReleaseEnvelope.attack(), autoReleaseEnvelope.release());
}

// The detector and release choices are template arguments, so they are settled once per call and
// not tested for every sample.
template <bool rms, bool autoRelease>
void CompCore::runStereo (float* left, float* right, int numSamples, float* smoothedGains) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float a = left[i], b = right[i];
        double x;
        if constexpr (rms)
        {
            const float larger = std::abs (a) > std::abs (b) ? a : b;
            x = (double) larger * (double) larger;
        }
        else
        {
            x = std::max (std::abs (a), std::abs (b));
        }
        double g;
        if constexpr (rms)
            g = autoRelease ? processAutoRelRms (x) : processManualRelRms (x);
        else
            g = autoRelease ? processAutoRelPeak (x) : processManualRelPeak (x);
        // Both channels get the same gain, which keeps the stereo balance; the value stored for
        // the meter leaves out makeup.
        left[i] = (float) ((double) a * g);
        right[i] = (float) ((double) b * g);
        if (smoothedGains != nullptr)
            smoothedGains[i] = (float) smoothedGain_;
    }
}

void CompCore::processStereo (float* left, float* right, int numSamples, bool rms, bool autoRelease, float* smoothedGains) noexcept
{
    if (rms && autoRelease)
        runStereo<true, true> (left, right, numSamples, smoothedGains);
    else if (rms)
        runStereo<true, false> (left, right, numSamples, smoothedGains);
    else if (autoRelease)
        runStereo<false, true> (left, right, numSamples, smoothedGains);
    else
        runStereo<false, false> (left, right, numSamples, smoothedGains);
}
