#pragma once

#include "engine/VoiceModulator.h"
#include "engine/ZnEnvelopeConfig.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZnConfigurator;
class ZnInstrument;
class ZnSample;

/** One playing sample: play position and step, pitch, gain envelope,
    velocity gain, the waiting note of a stolen voice and the voice's
    modulation state. How frames are fetched is left to ZnMemoryVoice (whole
    sample in memory) and ZnDSVoice (head in memory, rest streamed).

    Voices are built once per voice pool and reused. Everything here runs on
    the audio thread (stop() also while audio processing is suspended) and
    neither allocates nor locks. */
class ZnVoice
{
public:
    /** The note's settings, built by the voice pool and the configurator. */
    struct VoiceConfig
    {
        int32_t note = 0;
        float velocity = 0.0f;        // 0..127; prepare() replaces it by the velocity gain
        int32_t pitchShift = 0;       // semitones
        double startPosition = 0.0;   // frames; negative: frames of silence first
        bool followsPitchBend = true;
        bool toBendSum = false;
        bool followsModulation = false;
        bool allowFastRelease = true;
        bool endedWithoutRelease = false;
        uint64_t endFrame = 0;        // set by prepare(): the sample's frame count
        uint64_t headEndFrame = 0;    // set by prepare(): where streaming takes over
    };

    /** The owner, told when a voice stops. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onVoiceReset (ZnVoice* voice) = 0;
    };

    /** Release target below zero (1 - 100/63) and attack target (100/63). */
    static constexpr float releaseTarget = -0.5873016f;
    static constexpr float attackTarget = 1.5873016f;

    ZnVoice (ZnInstrument* instrument, Listener* listener);
    virtual ~ZnVoice();

    /** Starts the voice on sample. False, with nothing changed, when the
        sample is null or the voice is active. */
    virtual bool prepare (ZnSample* sample, VoiceConfig& config, ZnEnvelopeConfig& envelope,
                          int side, int complementIndex);

    /** position += step (the streaming voice also switches buffers). */
    virtual void updateVoicePos() noexcept;

    /** Renders one frame; false when the voice is not active at the end of
        the call (the caller then drops the frame). */
    bool processFrame (float* left, float* right) noexcept;

    /** Ends the voice, tells the listener and starts a waiting note. */
    void reset() noexcept;

    /** Enters the release. The caller calls the configurator's
        onVoiceStartRelease unless config.endedWithoutRelease is set. */
    void startRelease() noexcept { releasing = true; }

    /** For an active voice that allows it: the release coefficient becomes at
        least the fast-release one, fastReleased is set and the release
        starts. Returns true when the release started in this call (the caller
        then calls onVoiceStartRelease unless endedWithoutRelease is set). */
    bool fastRelease() noexcept;

    /** Ends an active voice at once, dropping a waiting note. */
    void stop() noexcept;

    /** Renders up to n (at most maxBlockFrames) frames of this voice into
        left[] and right[], exactly as that many calls of processFrame would,
        a dropped frame written as 0. Runs of frames that read straight from
        memory go through tight loops (positions and envelope levels, unless
        planned by planEnvelopes; interpolation, four frames at a time; the
        configurator's block hook; gain); buffer edges, the wait before
        the start, modulated voices and the frames that end or restart the
        voice go through processFrame. Only for runs of frames in which
        nothing outside the voice changes it (no event, no clock) and the
        configurator's voice hook is steady for it (voiceHookIsSteady).
        Stops after a frame in which the voice was reset (ended, or
        restarted on its waiting note); returns the frames written. */
    int renderBlock (float* left, float* right, int n) noexcept;

    static constexpr int maxBlockFrames = 512;

    /** The largest level a voice hands to the mix, +24 dB over full scale:
        a frame of a record is within full scale and its gain at most
        ZnSampleInfo::maxGain, so a note within its records' ranges stays
        well below. A frame that is not a number leaves as silence and one
        beyond the level at the level, so no mix and no effect behind the
        voices is handed what no note plays. */
    static constexpr float maxFrameLevel = 16.0f;
    static float boundedLevel (float x) noexcept
    {
        return x >= -maxFrameLevel ? (x <= maxFrameLevel ? x : maxFrameLevel) : (x < -maxFrameLevel ? -maxFrameLevel : 0.0f);
    }

    /** Voices whose envelopes planEnvelopes steps side by side. */
    static constexpr int envelopePlanLanes = 8;

    /** Plans the next `steps` (at most maxBlockFrames) envelope levels of
        2 to envelopePlanLanes voices at once (a single voice is left
        without a plan), each lane taking exactly the
        serial steps of the voice's own envelope, into levels: rows of
        maxBlockFrames floats, envelopePlanLanes rows whatever the count
        (voice k in row k, the rest scratch), owned by the caller, who keeps
        them until dropEnvelopePlan. renderBlock then reads a voice's levels
        from its row instead of stepping the envelope itself, as long as the
        voice's envelope is where the plan has it (nothing outside the voice
        changed it). Audio thread. */
    static void planEnvelopes (ZnVoice* const* voices, int count, int steps, float* levels) noexcept;

    /** Forgets the plan of planEnvelopes (its levels are about to go). */
    void dropEnvelopePlan() noexcept { envelopePlan.levels = nullptr; }

    /** Counts the voice's resets (ends and restarts on a waiting note). */
    uint32_t resetCount = 0;

    /** Recomputes step from pitch bend, vibrato, pitch and rate ratios. */
    void updateStep() noexcept { step = nextStep(); }
    /** The step updateStep() would set now. */
    double nextStep() const noexcept;

    /** Derives the five coefficients of an envelope at rate (Hz). */
    static void deriveCoefficients (ZnEnvelopeConfig& envelope, float rate) noexcept;

    /** A fresh value of the process-wide start counter (voice age order). */
    static uint64_t nextStamp() noexcept;

    // Reading, by voice kind.
    virtual void processFrameHelper (double position, float* left, float* right) noexcept = 0;
    virtual void getAudioSamples (uint64_t frame, float* left, float* right) noexcept = 0;
    virtual void resample (uint64_t frame, float fraction, float* left, float* right) noexcept = 0;

    /** The published 4-point, 3rd-order interpolator for 2x oversampled
        input (z-form), single precision. */
    static float interpolate (float ym1, float y0, float y1, float y2, float t) noexcept
    {
        return interpolateLanes (ym1, y0, y1, y2, t);
    }

    /** interpolate for any V with +, - and * that is built from a float
        (a float, or SIMD lanes of floats): the same operations in the same
        order, so every lane gives the single-float result exactly. */
    template <typename V>
    static V interpolateLanes (V ym1, V y0, V y1, V y2, V t) noexcept
    {
        const V z = t - V (0.5f);
        const V e1 = y0 + y1, o1 = y1 - y0, e2 = ym1 + y2, o2 = y2 - ym1;
        const V c0 = V (0.458689719f) * e1 + V (0.0413140208f) * e2;
        const V c1 = V (0.480680257f) * o1 + V (0.175779253f) * o2;
        const V c2 = V (-0.246185005f) * e1 + V (0.246140271f) * e2;
        const V c3 = V (-0.360309243f) * o1 + V (0.10174986f) * o2;
        return ((c3 * z + c2) * z + c1) * z + c0;
    }

    /** Read by other threads (streaming thread, displays); written here. */
    std::atomic<bool> active { false };
    double rateRatio = 0.0;
    double position = 0.0;
    double step = 0.0;
    float pitchRatio = 0.0f;
    int32_t side = 0;
    int32_t complementIndex = 0;
    bool fastReleased = false;
    ZnInstrument* instrument;
    ZnSample* sample = nullptr;
    VoiceConfig config;
    float envelopeLevel = 0.0f;
    bool releasing = false;
    bool attacking = true;
    ZnEnvelopeConfig envelope;
    Listener* listener;
    bool hasDeferredStart = false;
    ZnSample* deferredSample = nullptr;
    VoiceConfig deferredConfig;
    ZnEnvelopeConfig deferredEnvelope;
    int32_t deferredSide = 0;
    int32_t deferredComplementIndex = 0;
    uint64_t startStamp = 0;
    std::unique_ptr<VoiceModulator> modulator;
    int32_t headBlock = -1;
    /** The voice pool lists this voice among its sounding voices. */
    bool listed = false;

    ZnVoice (const ZnVoice&) = delete;
    ZnVoice& operator= (const ZnVoice&) = delete;

protected:
    /** Where the frames from the current position on can be read straight
        from memory: the frame with index f lies at
        data[(f - base) * stride] (left; right at + 1 when stride is 2), and
        every position p with first <= p < limit reads all four points of
        its interpolation there, through the same reading rules as the
        per-frame operations. */
    struct FrameSource
    {
        const float* data = nullptr;
        uint64_t base = 0;
        int stride = 1;   // 1 mono, 2 stereo
        double first = 0.0;
        double limit = 0.0;
    };

    /** The source of the frames at and after `position`; false when the next
        frame needs the per-frame path (an edge, a segment not ready). Called
        once per run of frames, never per frame. */
    virtual bool frameSource (FrameSource& source) noexcept { (void) source; return false; }

    /** Called by reset() before the listener: the streaming voice tells its
        thread that the stream ended. */
    virtual void onEnded() noexcept {}

private:
    /** An envelope's stage as advanceEnvelope applies it: level += (target -
        level) x coef; while attacking, the frame that passes 1 sets it to 1
        and hands over to the decay. */
    struct EnvelopeStage
    {
        float target = 0.0f;
        float coef = 0.0f;
        bool attacking = false;   // in the attack, not releasing
        float decayTarget = 0.0f;
        float decayCoef = 0.0f;

        bool operator== (const EnvelopeStage&) const = default;
    };

    /** The levels planEnvelopes left for this voice: levels[k] after step k
        from startLevel in stage `start`; the voice has taken `used` steps
        since (per frame or in runs). */
    struct EnvelopePlan
    {
        const float* levels = nullptr;   // none when null
        int steps = 0;
        int used = 0;
        int attackEnd = -1;              // step on which the attack handed over
        float startLevel = 0.0f;
        EnvelopeStage start;
    };

    EnvelopeStage envelopeStage() const noexcept;
    /** The planned levels from the current step on, and how many; none
        (null) when the voice's envelope is not where the plan has it. */
    const float* plannedLevels (int& count, int& attackEnd) const noexcept;

    EnvelopePlan envelopePlan;

    void advanceEnvelope() noexcept;
    /** One run through the tight loops from `source`; 0 when none applies. */
    int renderRun (const FrameSource& source, float* left, float* right, int maxFrames) noexcept;
};
