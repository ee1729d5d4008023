/*
 * Starts a voice, renders it one frame at a time and ends it. prepare() fills in a note's state
 * and publishes it through active; processFrame() then reads at the current position, steps the
 * envelope, applies the gain and only afterwards moves on. The envelope reaching 0 and the
 * position reaching the end frame both lead to reset(), which may call prepare() again for a
 * waiting note. The block renderer repeats these steps, so their order and arithmetic must stay
 * the same in both.
 */
#include "engine/ZnVoice.h"

#include "engine/ZnConfigurator.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSample.h"
#include "foundation/ZnUtility.h"

#include <algorithm>
#include <cmath>

ZnVoice::ZnVoice (ZnInstrument* owner, Listener* voiceListener)
    : instrument (owner), listener (voiceListener),
      modulator (std::make_unique<VoiceModulator> (owner, owner != nullptr ? owner->engineRate : 44100.0f))
{
}

ZnVoice::~ZnVoice() = default;

uint64_t ZnVoice::nextStamp() noexcept
{
    static std::atomic<uint64_t> counter { 0 };
    // The first stamp is 1, so 0 marks a voice that has not been started or stopped.
    return ++counter;
}

void ZnVoice::deriveCoefficients (ZnEnvelopeConfig& e, float rate) noexcept
{
    const auto coef = [rate] (float seconds)
    {
        const float frames = seconds * rate;
        // A time of 0 gives 1, a jump to the target in one frame; 0.01 s at 44100 Hz is 441 frames
        // and gives about 0.00227.
        return frames > 0.0f ? 1.0f - std::exp (-1.0f / frames) : 1.0f;
    };
    e.attackCoef = coef (e.attackTime);
    e.decayCoef = coef (e.decayTime);
    e.sustainGain = e.sustainLevel < -97.0f ? 0.0f : std::pow (10.0f, e.sustainLevel / 20.0f);
    e.releaseCoef = coef (e.longRelease ? 90.0f : e.releaseTime);
    e.fastReleaseCoef = coef (e.fastReleaseTime);
}

bool ZnVoice::prepare (ZnSample* newSample, VoiceConfig& newConfig, ZnEnvelopeConfig& newEnvelope,
                       int newSide, int newComplementIndex)
{
    if (newSample == nullptr || active.load (std::memory_order_relaxed))
        return false;

    // The file is opened by the streaming thread, never here (open() is a
    // system call that may block).
    sample = newSample;
    position = newConfig.startPosition;
    const float rate = instrument->engineRate;
    rateRatio = (double) (newSample->wavFile.sampleRate / rate);
    const float tuneRatio = ZnUtility::ratioFromSemitones ((float) newSample->info.tune.load (std::memory_order_relaxed) / 100.0f);

    config = newConfig;
    dropEnvelopePlan();
    envelopeLevel = 0.0f;
    releasing = false;
    attacking = true;
    envelope = newEnvelope;
    deriveCoefficients (envelope, rate);

    const float velocity = std::clamp (config.velocity, 0.0f, 127.0f);
    // The index drops the fraction, so 99.7 reads entry 99; the clamp above keeps it within
    // 0..127.
    config.velocity = instrument->velocityGain[(size_t) (int) velocity].load (std::memory_order_relaxed);

    config.endFrame = newSample->wavFile.numFrames;
    // A purged sample (head state 1) has no head yet: streaming starts at 0.
    const int32_t headState = newSample->headState.load (std::memory_order_acquire);
    config.headEndFrame = headState == 1 ? 0 : newSample->streamStartPos;

    pitchRatio = tuneRatio;
    const int32_t masterTune = instrument->masterTune.load (std::memory_order_relaxed);
    // The range check keeps the table index within 10..30: 442 reads entry 22. Other values leave
    // the pitch as it is.
    if (masterTune != 440 && masterTune >= 430 && masterTune <= 450)
        pitchRatio *= ZnUtility::ratioFromSemitones ((float) ZnUtility::MasterDetuneCents[(size_t) (masterTune - 420)] / 100.0f);
    pitchRatio = ZnUtility::ratioFromSemitones ((float) config.pitchShift) * pitchRatio;

    // Needs config, pitchRatio and rateRatio, all set above.
    updateStep();

    side = newSide;
    complementIndex = newComplementIndex;
    fastReleased = false;
    active.store (true, std::memory_order_release);
    startStamp = nextStamp();
    return true;
}

double ZnVoice::nextStep() const noexcept
{
    const float bend = config.followsPitchBend ? instrument->pitchBendRatio.load (std::memory_order_relaxed) : 1.0f;
    const float f = bend * modulator->vibratoRatio;
    return (double) f * ((double) pitchRatio * rateRatio);
}

void ZnVoice::updateVoicePos() noexcept
{
    position += step;
}

void ZnVoice::advanceEnvelope() noexcept
{
    ++envelopePlan.used;
    if (releasing)
        envelopeLevel += (releaseTarget - envelopeLevel) * envelope.releaseCoef;
    else if (attacking)
    {
        // Aiming at 1.587 instead of 1 makes the level pass 1 after about attackTime: 1.587 x (1 -
        // 1/e) is 1.003.
        envelopeLevel += (attackTarget - envelopeLevel) * envelope.attackCoef;
        if (envelopeLevel > 1.0f)
        {
            envelopeLevel = 1.0f;
            attacking = false;
        }
    }
    else
        envelopeLevel += (envelope.sustainGain - envelopeLevel) * envelope.decayCoef;
}

bool ZnVoice::processFrame (float* left, float* right) noexcept
{
    if (! active.load (std::memory_order_relaxed))
        return false;
    *left = 0.0f;
    *right = 0.0f;

    // The envelope waits too: from -100 with a step of 2, 50 silent frames pass before the attack
    // begins.
    if (position < 0.0)
    {
        updateVoicePos();
        updateStep();
    }
    else
    {
        float l = 0.0f, r = 0.0f;
        processFrameHelper (position, &l, &r);
        if (instrument->configurator != nullptr)
            instrument->configurator->configVoiceSamples1 (l, r, sample, this);

        advanceEnvelope();
        // Reachable in a release because its target lies below zero; a target of 0 would only be
        // approached.
        if (envelopeLevel <= 0.0f)
        {
            reset();
            return false;
        }
        const float g = envelopeLevel * config.velocity * sample->info.boundedGain();
        *left = l * g;
        *right = r * g;

        updateVoicePos();
        // Recomputed after the advance, so a new pitch bend first moves the position one frame
        // later.
        updateStep();
        if (active.load (std::memory_order_relaxed) && position >= (double) config.endFrame && sample->info.useLoop == 0)
            reset();
    }

    if (modulator->enabled)
    {
        modulator->advance();
        *left *= modulator->tremoloGain;
        *right *= modulator->tremoloGain;
    }
    *left = boundedLevel (*left);
    *right = boundedLevel (*right);
    return active.load (std::memory_order_relaxed);
}

void ZnVoice::reset() noexcept
{
    // Read before the callbacks below run.
    const bool deferred = hasDeferredStart;
    // renderBlock compares this count, since active is true again after a restart.
    ++resetCount;
    onEnded();
    active.store (false, std::memory_order_release);
    dropEnvelopePlan();
    position = 0.0;
    step = 0.0;
    if (listener != nullptr)
        listener->onVoiceReset (this);
    if (deferred)
    {
        // prepare() refuses an active voice, so active must be cleared first.
        prepare (deferredSample, deferredConfig, deferredEnvelope, deferredSide, deferredComplementIndex);
        deferredSample = nullptr;
        hasDeferredStart = false;
    }
}

bool ZnVoice::fastRelease() noexcept
{
    if (! active.load (std::memory_order_relaxed) || ! config.allowFastRelease)
        return false;
    // The larger coefficient wins, so a release that is already faster is not slowed; one under
    // way is sped up too.
    envelope.releaseCoef = std::max (envelope.releaseCoef, envelope.fastReleaseCoef);
    fastReleased = true;
    if (releasing)
        return false;
    startRelease();
    return true;
}

void ZnVoice::stop() noexcept
{
    if (! active.load (std::memory_order_relaxed))
        return;
    // Cleared before reset(), which would otherwise start the waiting note.
    hasDeferredStart = false;
    deferredSample = nullptr;
    startStamp = nextStamp();
    reset();
}
