/*
 * Runs several delay instances side by side on one stereo input and scales their sum twice, once
 * for the return and once for the reverb send. The timing setters allocate new lines before they
 * take lock_, then swap them in under it. processSection only tries the lock and outputs silence
 * when it is held elsewhere. The number of instances both activated and enabled sets the level of
 * both sends and decides whether the right input is delayed by about 7 ms.
 */
#include "dsp/ZnDelayV1.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
float dbToGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}
} // namespace

ZnDelayV1::ZnDelayV1()
    : gains_ ((size_t) maxBlock, 0.0f), right_ ((size_t) maxBlock), tapL_ ((size_t) maxBlock), tapR_ ((size_t) maxBlock),
      sumL_ ((size_t) maxBlock), sumR_ ((size_t) maxBlock), preDelay_ (44100.0f, 0.007f, (int) (0.007 * 192000.0) + 1)
{
    for (auto& p : instances_)
        p = std::make_unique<ZnDelayCore>();
}

// The sends are derived where they are read: the send levels change at once on any thread, the
// count factor under the lock, and a gain stored by one writer could otherwise overtake another's.
float ZnDelayV1::getDelaySend() const noexcept
{
    // With two enabled instances and a level of 0 dB this is 1 x 0.5, so adding instances does not
    // raise the summed level in proportion.
    return dbToGain (sendDb_.load (std::memory_order_relaxed)) * countFactor_.load (std::memory_order_relaxed);
}

float ZnDelayV1::getReverbSend() const noexcept
{
    return countFactor_.load (std::memory_order_relaxed) * dbToGain (reverbSendDb_.load (std::memory_order_relaxed));
}

void ZnDelayV1::updateInstanceNumber_()
{
    int activated = 0, enabled = 0;
    for (auto& p : instances_)
    {
        activated += p->activated.load() ? 1 : 0;
        enabled += p->activated.load() && p->enabled.load() ? 1 : 0;
    }
    activatedCount_ = activated;
    // With none enabled the last factor stays, which avoids a division by zero; the sum is silent
    // then anyway.
    if (enabled != 0)
        countFactor_ = 1.0f / (float) enabled;
    // The pre-delay runs only while two or more instances are enabled, so on crossing from below
    // two it still holds old input, which is dropped here. The old count is needed for this test,
    // so enabledCount_ is stored afterwards.
    if (enabled > 1 && enabledCount_.load() < 2)
        preDelay_.reset();
    enabledCount_ = enabled;
}

// The timing setters change nothing when every instance already has the timing asked for: new
// lines start empty, so installing them again would cut the echoes that ring (a restore sets
// each of these again).
template <typename Holds>
bool ZnDelayV1::timingHeld (Holds&& holds) const
{
    return std::all_of (instances_.begin(), instances_.end(), [&holds] (const auto& c) { return holds (*c); });
}

void ZnDelayV1::updateBPM (double bpm, int denominator)
{
    // The instances store the limited tempo, so the comparison must use it too: 120.7 matches a
    // stored 120 and the echoes are kept.
    const double tempo = ZnDelayCore::limitTempo (bpm);
    if (timingHeld ([tempo, denominator] (const ZnDelayCore& c) { return c.getTempo() == tempo && c.getDenominator() == denominator; }))
        return;
    linePreparations_.fetch_add (1, std::memory_order_relaxed);
    // Declared before the guard, so it is destroyed after it: the old lines swapped into this
    // array are freed once the lock has been released. The other timing setters rely on the same
    // order.
    std::array<ZnDelayCore::Lines, numInstances> lines;
    for (int i = 0; i < numInstances; ++i)
    {
        auto& c = *instances_[(size_t) i];
        lines[(size_t) i] = c.prepareLines (c.getSlaps(), denominator, c.getGrid(), ZnDelayCore::limitTempo (bpm), c.getSampleRate());
    }
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    for (int i = 0; i < numInstances; ++i)
        instances_[(size_t) i]->setBPM (bpm, denominator, lines[(size_t) i]);
}

void ZnDelayV1::setGrid (int grid)
{
    // Compares the clamped grid because that is what an instance stores: asking for 20 when 17 is
    // set changes nothing.
    if (timingHeld ([grid] (const ZnDelayCore& c) { return c.getGrid() == std::clamp (grid, 0, 17); }))
        return;
    linePreparations_.fetch_add (1, std::memory_order_relaxed);
    std::array<ZnDelayCore::Lines, numInstances> lines;
    for (int i = 0; i < numInstances; ++i)
    {
        auto& c = *instances_[(size_t) i];
        lines[(size_t) i] = c.prepareLines (c.getSlaps(), c.getDenominator(), grid, c.getTempo(), c.getSampleRate());
    }
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    for (int i = 0; i < numInstances; ++i)
        instances_[(size_t) i]->setGrid (grid, lines[(size_t) i]);
}

void ZnDelayV1::setSlaps (int i, int slaps)
{
    if (i < 0 || i >= numInstances)
        return;
    auto& c = *instances_[(size_t) i];
    // Only this instance is re-timed, so the others keep their echoes.
    if (c.getSlaps() == slaps)
        return;
    linePreparations_.fetch_add (1, std::memory_order_relaxed);
    auto lines = c.prepareLines (slaps, c.getDenominator(), c.getGrid(), c.getTempo(), c.getSampleRate());
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    c.setSlaps (slaps, lines);
}

void ZnDelayV1::setActivated (int i, bool on)
{
    if (i < 0 || i >= numInstances)
        return;
    // The lock covers the recount as well, since that may reset the pre-delay that processSection
    // uses.
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    instances_[(size_t) i]->activated = on;
    updateInstanceNumber_();
}

void ZnDelayV1::setEnabled (int i, bool on)
{
    if (i < 0 || i >= numInstances)
        return;
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    instances_[(size_t) i]->enabled = on;
    updateInstanceNumber_();
}

void ZnDelayV1::setSendDb (float db)
{
    sendDb_ = db;
}

void ZnDelayV1::setReverbSendDb (float db)
{
    reverbSendDb_ = db;
}

void ZnDelayV1::setLowCutFrequency (int i, float hz)
{
    if (i < 0 || i >= numInstances)
        return;
    auto& c = *instances_[(size_t) i];
    // Stored even when the design below is refused, so that a later rate change can try it again:
    // 23000 Hz gives no filter at 44100 but does at 48000.
    c.lowCutFrequency = hz;
    // Designed before the lock is taken because making coefficients allocates.
    auto coefficients = ZnDelayCore::makeCutCoefficients (true, c.getSampleRate(), hz);
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    c.setLowCutCoefficients (coefficients);
}

void ZnDelayV1::setHighCutFrequency (int i, float hz)
{
    if (i < 0 || i >= numInstances)
        return;
    auto& c = *instances_[(size_t) i];
    c.highCutFrequency = hz;
    auto coefficients = ZnDelayCore::makeCutCoefficients (false, c.getSampleRate(), hz);
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    c.setHighCutCoefficients (coefficients);
}

void ZnDelayV1::setSampleRate (float sampleRate)
{
    if (sampleRate == sampleRate_)
        return;
    std::array<ZnDelayCore::Lines, numInstances> lines;
    for (int i = 0; i < numInstances; ++i)
    {
        auto& c = *instances_[(size_t) i];
        // Takes the new rate, not the instance's current one, so that the length matches what
        // install computes once the rate is stored.
        lines[(size_t) i] = c.prepareLines (c.getSlaps(), c.getDenominator(), c.getGrid(), c.getTempo(), sampleRate);
    }
    std::lock_guard<ZnRecursiveMutex> guard (lock_);
    sampleRate_ = sampleRate;
    sendGlide_.setRate (sampleRate);
    reverbSendGlide_.setRate (sampleRate);
    for (int i = 0; i < numInstances; ++i)
        instances_[(size_t) i]->setSampleRate (sampleRate, lines[(size_t) i]);
    // Rounded down and at least 1: 308 samples at 44100.
    preDelay_.changeDelaySamples (std::max (1, (int) std::floor (0.007 * (double) sampleRate)));
}

bool ZnDelayV1::processSection (const float* dryL, const float* dryR, float* returnL, float* returnR, float* sendL, float* sendR, int n) noexcept
{
    // The work buffers hold maxBlock samples. Any beyond that are neither read nor written, so a
    // longer block has to be passed in pieces.
    n = std::min (n, maxBlock);
    // The audio thread must not wait for a setter. On a miss the lines do not advance, and this
    // block's input never enters them.
    std::unique_lock<ZnRecursiveMutex> guard (lock_, std::try_to_lock);
    if (! guard.owns_lock())
    {
        std::fill (returnL, returnL + n, 0.0f);
        std::fill (returnR, returnR + n, 0.0f);
        std::fill (sendL, sendL + n, 0.0f);
        std::fill (sendR, sendR + n, 0.0f);
        missedBlocks_.fetch_add (1);
        return false;
    }
    // The plain load keeps the usual case cheap. The flag is taken only with the lock held, so
    // after a missed block the request is still there for the next one.
    if (clearRequested_.load (std::memory_order_relaxed) && clearRequested_.exchange (false))
    {
        for (auto& p : instances_)
            p->clear();
        preDelay_.reset();
        restartSends();
    }
    int count = 0;
    for (auto& p : instances_)
        if (p->activated.load (std::memory_order_relaxed) && p->enabled.load (std::memory_order_relaxed))
            active_[(size_t) count++] = p.get();
    // Done under the lock and before this block's first sample enters the pre-delay.
    if (preDelay_.isResizePending())
        preDelay_.resize();
    const bool delayRight = enabledCount_.load (std::memory_order_relaxed) >= 2;
    const float send = getDelaySend();
    const float toReverb = getReverbSend();
    // Instance by instance over the sub-block; the taps are summed in instance order, from 0.
    const float* right = dryR;
    if (delayRight)
    {
        // Only the copy fed to the instances is delayed; dryR itself stays unchanged for the
        // meters below.
        for (int i = 0; i < n; ++i)
            right_[(size_t) i] = preDelay_.process (dryR[i]);
        right = right_.data();
    }
    std::fill_n (sumL_.data(), n, 0.0f);
    std::fill_n (sumR_.data(), n, 0.0f);
    for (int k = 0; k < count; ++k)
    {
        // Every instance gets the same input and none hears another's output, so the taps are
        // parallel.
        active_[(size_t) k]->processBlock (dryL, right, tapL_.data(), tapR_.data(), n);
        for (int i = 0; i < n; ++i)
        {
            sumL_[(size_t) i] += tapL_[(size_t) i];
            sumR_[(size_t) i] += tapR_[(size_t) i];
        }
    }
    // A new send glides in over a few milliseconds.
    for (int i = 0; i < n; ++i)
    {
        const float g = sendGlide_.next (send);
        const float r = reverbSendGlide_.next (toReverb);
        // Kept for each sample because the meters run after the unlock and need the gain that was
        // really applied.
        gains_[(size_t) i] = g;
        returnL[i] = sumL_[(size_t) i] * g;
        returnR[i] = sumR_[(size_t) i] * g;
        sendL[i] = sumL_[(size_t) i] * r;
        sendR[i] = sumR_[(size_t) i] * r;
    }
    // Metering reads only the caller's buffers and gains_, so the lock is released first and
    // setters wait less.
    guard.unlock();
    if (history.watching.load (std::memory_order_relaxed))
        for (int i = 0; i < n; ++i)
            history.updateHistoryStereo (dryL[i], dryR[i], returnL[i], returnR[i], sendL[i], sendR[i], gains_[(size_t) i]);
    return true;
}

void ZnDelayV1::restartSends() noexcept
{
    sendGlide_.restart();
    reverbSendGlide_.restart();
}
