#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

/** One tempo-synced stereo feedback delay tap: time = slaps x denominator x grid note x 60 / tempo.

    Threads: the timing setters (`setBPM`, `setSampleRate`, `setGrid`, `setSlaps`) and the cut-filter
    designs change what the audio thread reads; the owner (`ZnDelayV1`) calls them with its delay
    lock held. A re-timing allocates the new lines before it is called (`prepareLines`) so that the
    swap under the lock is only pointer moves. Feedback, pan, volume and filter switches are relaxed
    atomics written without the lock. `process` runs on the audio thread: no allocation, no lock. */
class ZnDelayCore
{
public:
    /** Whole-note fractions of the 18 grids: straight, triplet (x 2/3), dotted (x 1.5). */
    static const std::array<double, 18> vecCoeffDelay_;
    static const std::array<const char*, 18> slapNames;
    /** The longest line, in seconds at the instance's rate. */
    static constexpr double maxDelaySeconds = 48.0;

    ZnDelayCore();

    /** The line length (samples, 1 .. 48 s at the rate) for the given timing. */
    static int lengthFor (int slaps, int denominator, int grid, double tempo, float sampleRate) noexcept;

    /** Lines of the length a re-timing with these values would give (allocates; call without the
        lock). Their memory is left as the allocator gives it: a line is never read where it has not
        been written since it was installed or cleared (those samples count as zeros), so neither
        a fresh line nor a cleared one is ever zeroed, and the pages of a large fresh line are
        first touched by the writes of `process`. */
    struct Lines
    {
        std::unique_ptr<float[]> left, right;
        int length = 0;
    };
    Lines prepareLines (int slaps, int denominator, int grid, double tempo, float sampleRate) const;

    // Timing (owner's lock held). Each takes lines from prepareLines with the resulting timing and
    // swaps them in (the old ones come back in lines to be freed after the lock). Unchanged
    // timing with an unchanged length still empties the lines, as every re-timing does.
    void setBPM (double bpm, int denominator, Lines& lines) noexcept;
    void setSampleRate (float sampleRate, Lines& lines) noexcept;
    void setGrid (int grid, Lines& lines) noexcept;
    void setSlaps (int slaps, Lines& lines) noexcept;

    /** The tempo a bpm becomes: truncated to a whole number, limited to 1..300. */
    static double limitTempo (double bpm) noexcept;

    // Cut filters (owner's lock held; coefficients are made before by makeCutCoefficients).
    static juce::dsp::IIR::Coefficients<float>::Ptr makeCutCoefficients (bool lowCut, float sampleRate, float frequency);
    void setLowCutCoefficients (juce::dsp::IIR::Coefficients<float>::Ptr c) noexcept;
    void setHighCutCoefficients (juce::dsp::IIR::Coefficients<float>::Ptr c) noexcept;

    // Lock-free settings.
    void setFeedbackPercent (float percent) noexcept;
    void setPan (float pan) noexcept;
    void setVolumeDb (float db) noexcept;

    /** Audio thread: one stereo sample in place. */
    void process (float* left, float* right) noexcept;
    /** numSamples stereo samples: inputs read from left and right, this instance's echoes written
        to outLeft and outRight; the same as `process` on each sample in turn. */
    void processBlock (const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept;

    /** Empties the lines (without writing them) and clears the filters' states (owner's lock held). */
    void clear() noexcept;

    int getLength() const noexcept { return length_; }
    int getSlaps() const noexcept { return slaps_; }
    int getGrid() const noexcept { return grid_; }
    int getDenominator() const noexcept { return denominator_; }
    double getTempo() const noexcept { return tempo_; }
    float getDelayTime() const noexcept { return delayTime_; }
    float getSampleRate() const noexcept { return sampleRate_; }
    /** The pan's gains, derived from the pan stored last (one input, so that two writers never
        leave the left gain of one pan with the right gain of another). Any thread. */
    float getLeftGain() const noexcept { return leftGainOf (pan_.load (std::memory_order_relaxed)); }
    float getRightGain() const noexcept { return rightGainOf (pan_.load (std::memory_order_relaxed)); }
    float getFeedback() const noexcept { return feedback_.load(); }
    float getVolumeGain() const noexcept { return volumeGain_.load(); }

    std::atomic<bool> enabled { false };
    std::atomic<bool> lowCutOn { false };
    std::atomic<bool> highCutOn { false };
    std::atomic<bool> activated { false };
    std::atomic<float> highCutFrequency { 3000.0f };
    std::atomic<float> lowCutFrequency { 150.0f };

private:
    void install (Lines& lines) noexcept;
    /** Gives both filters of a cut the design c (owner's lock held; allocates the filters' state
        when the order changes, so that `process` never does). */
    static void installCut (juce::dsp::IIR::Filter<float>& left, juce::dsp::IIR::Filter<float>& right,
                            juce::dsp::IIR::Coefficients<float>::Ptr c) noexcept;

    int position_ = 0;
    int length_ = 0;
    double tempo_ = 60.0;
    int denominator_ = 1;
    float delayTime_ = 0.0f;
    std::atomic<float> feedback_ { 0.5f };
    std::atomic<float> volumeGain_ { 1.0f };
    std::unique_ptr<float[]> leftLine_, rightLine_;
    int lineSize_ = 0;
    // False from an install or clear until the write position first wraps: until then the sample
    // under the position has not been written and reads as zero.
    bool filled_ = false;
    float sampleRate_ = 0.0f;
    static float leftGainOf (float pan) noexcept { return pan > 0.0f ? std::abs (1.0f - pan * 0.01f) : 1.0f; }
    static float rightGainOf (float pan) noexcept { return pan > 0.0f ? 1.0f : std::abs (1.0f + pan * 0.01f); }
    /** Pan in percent, -100 (left) .. 100 (right). */
    std::atomic<float> pan_ { 0.0f };
    juce::dsp::IIR::Filter<float> lowCutL_, lowCutR_, highCutL_, highCutR_;
    int slaps_ = 2;
    int grid_ = 1;
};
