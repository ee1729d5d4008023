#pragma once

#include "dsp/CircularBufferMono.h"
#include "dsp/ZnDelayCore.h"
#include "dsp/ZnDelayHistory.h"
#include "dsp/ZnGainGlide.h"
#include "foundation/ZnRecursiveMutex.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The rack's delay send: six tempo-synced instances summed, with a send to the output and one to
    the reverb, and a 7 ms right-channel pre-delay when two or more instances sound.

    Threads: the setters run on the parameter side (any thread but the audio thread; those that
    re-time lines allocate the new lines first and swap them in under the delay lock). The audio
    thread runs `processSection` once per sub-block: it only tries the delay lock; a sub-block that
    finds it taken gives no echoes (and is counted). */
class ZnDelayV1
{
public:
    static constexpr int numInstances = 6;
    static constexpr int maxBlock = 512;

    ZnDelayV1();

    /** The meter feed; `history.watching` is the view's watching flag. */
    ZnDelayHistory history;
    /** Set by the delay view's lock button: while set, the two send parameters change but the
        sends do not. */
    std::atomic<bool> sendLock { false };

    // Parameter side.
    void updateBPM (double bpm, int denominator);
    void setGrid (int grid);
    void setSlaps (int instance, int slaps);
    void setActivated (int instance, bool on);
    void setEnabled (int instance, bool on);
    void setSendDb (float db);
    void setReverbSendDb (float db);
    void setLowCutFrequency (int instance, float hz);
    void setHighCutFrequency (int instance, float hz);
    /** Re-rates the instances and marks the 7 ms line for a resize (nothing when unchanged). */
    void setSampleRate (float sampleRate);

    ZnDelayCore& instance (int i) noexcept { return *instances_[(size_t) i]; }

    /** Audio thread: the delay section of one sub-block of n <= maxBlock samples. dryL/dryR are
        read; returnL/R receive the summed taps x delay send, sendL/R the sum x delay-to-reverb
        send. Returns false (outputs zeroed) when the lock was taken elsewhere. */
    bool processSection (const float* dryL, const float* dryR, float* returnL, float* returnR, float* sendL, float* sendR, int n) noexcept;

    int getEnabledCount() const noexcept { return enabledCount_.load(); }
    int getActivatedCount() const noexcept { return activatedCount_.load(); }
    float getCountFactor() const noexcept { return countFactor_.load(); }
    /** The sends the next section glides to (over ZnGainGlide's few milliseconds): derived from
        the send levels and the count factor stored last, whatever order their writers ran in.
        Any thread. */
    float getDelaySend() const noexcept;
    /** The next section takes the sends at once (the owner's preparation, no section running). */
    void restartSends() noexcept;
    /** Any thread, no lock: the next section that takes the delay lock first empties every line
        and the 7 ms line, clears the cut filters and takes the sends at once, so that nothing sent
        before the request echoes after it (a host's reset or re-preparation). Constant time on the
        lines: an emptied line is never read before it is written again. */
    void requestClear() noexcept { clearRequested_.store (true); }
    float getReverbSend() const noexcept;
    float getSampleRate() const noexcept { return sampleRate_; }
    const CircularBufferMono& getPreDelayLine() const noexcept { return preDelay_; }
    ZnRecursiveMutex& getLock() noexcept { return lock_; }
    /** How many times a setter has prepared new lines (tempo, grid, slaps): each allocates them.
        Any thread. */
    int getLinePreparationCount() const noexcept { return linePreparations_.load (std::memory_order_relaxed); }

private:
    /** Whether every instance's timing satisfies holds (parameter side). */
    template <typename Holds>
    bool timingHeld (Holds&& holds) const;
    /** Recounts the instances and the count factor (lock held). */
    void updateInstanceNumber_();

    ZnRecursiveMutex lock_;
    std::array<std::unique_ptr<ZnDelayCore>, numInstances> instances_;
    std::array<ZnDelayCore*, numInstances> active_ {};
    std::atomic<float> countFactor_ { 0.0f };
    std::vector<float> gains_;
    // Audio thread scratch, maxBlock samples each: the right input, one tap and the sums.
    std::vector<float> right_, tapL_, tapR_, sumL_, sumR_;
    std::atomic<int> activatedCount_ { 0 }, enabledCount_ { 0 };
    CircularBufferMono preDelay_;
    float sampleRate_ = 0.0f;
    std::atomic<float> sendDb_ { -9.0f }, reverbSendDb_ { -9.0f };
    /** Audio side: the two sends in use, gliding to new ones over a few milliseconds. */
    ZnGainGlide<> sendGlide_, reverbSendGlide_;
    std::atomic<int> missedBlocks_ { 0 };
    std::atomic<int> linePreparations_ { 0 };
    std::atomic<bool> clearRequested_ { false };
};
