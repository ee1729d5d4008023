/*
 * Advances a sine LFO frame by frame and turns its value and the current depths into a pitch ratio
 * and a gain. Continuous mode takes rate and depths from smoothers and the wheel. Staged mode
 * compares a frame counter with the end marks of delay, fade-in and hold, then glides to target
 * values.
 */
#include "engine/VoiceModulator.h"

#include "foundation/ZnUtility.h"

#include <cmath>

VoiceModulator::VoiceModulator (ZnInstrument* owner, float engineRate)
    : sampleRate ((double) engineRate), instrument (owner)
{
    rate = 44100;
    fadeInFrames = (int32_t) (0.3 * 44100);
    phaseIncrement = twoPi * lfoFrequency / sampleRate;
    rateSmoother.reset ((int) std::floor (0.1 * (double) engineRate));
    rateSmoother.setCurrentAndTargetValue (20.0f / 3.0f);
    pitchDepthSmoother.reset (0);
    pitchDepthSmoother.setCurrentAndTargetValue (1.0f);
    ampDepthSmoother.reset (0);
    ampDepthSmoother.setCurrentAndTargetValue (6.0f);
    settleCoef = settleCoefficient (engineRate, 2000.0f);
}

float VoiceModulator::settleCoefficient (float engineRate, float ms) noexcept
{
    const float frames = engineRate * ms * 0.001f;
    // The share of the remaining distance covered per frame. At 44100 and 2000 ms that is 88200
    // frames, so about 0.0000113; a time of zero gives 1, an immediate jump.
    return frames > 0.0f ? 1.0f - std::exp (-1.0f / frames) : 1.0f;
}

float VoiceModulator::nextLfo() noexcept
{
    const double theta = lfoPhase;
    lfoPhase = theta + phaseIncrement;
    // Keeps the phase within one turn, so the float conversion below does not lose precision over
    // time.
    while (lfoPhase >= twoPi)
        lfoPhase -= twoPi;
    return (std::sin ((float) theta) + 1.0f) * 0.5f;
}

void VoiceModulator::applyDepths (float s) noexcept
{
    vibratoRatio = ZnUtility::ratioFromSemitones (pitchDepth * s);
    const float t = s * ampDepth;
    // Depth is in decibels, with -100 or less taken as silence. At s = 1 and depth 6 the gain is
    // about 2.
    tremoloGain = t > -100.0f ? std::pow (10.0f, t / 20.0f) : 0.0f;
}

void VoiceModulator::advance() noexcept
{
    if (! autoMode)
    {
        const float r = rateSmoother.getNextValue();
        if (lfoFrequency != (double) r)
        {
            lfoFrequency = (double) r;
            updatePhaseIncrement();
        }
        wheel = 0.995f * wheel + 0.005f * wheelTarget;
        const float s = nextLfo();
        pitchDepth = pitchDepthSmoother.getNextValue() * wheel;
        ampDepth = wheel * ampDepthSmoother.getNextValue();
        applyDepths (s);
        return;
    }

    // During the delay the phase, wheel, ratio and gain all stand still; only the counter moves.
    if (frameCount < delayEnd)
    {
        ++frameCount;
        return;
    }

    wheel = 0.995f * wheel + 0.005f * wheelTarget;
    const float s = nextLfo();
    const bool settling = frameCount >= holdEnd;
    if (frameCount < fadeInEnd)
    {
        if (fadeInCount < fadeInFrames)
            ++fadeInCount;
        // The capped count keeps the fraction at 1 or below, and a length of zero means full depth
        // at once.
        const double f = fadeInFrames > 0 ? (double) fadeInCount / (double) fadeInFrames : 1.0;
        fadeInFraction = f;
        const float d = wheel * (float) f;
        pitchDepth = pitchDepthParam * d;
        ampDepth = ampDepthParam * d;
    }
    else if (! settling)
    {
        // Holds the fraction the fade-in reached, while the wheel still scales the depths.
        const float d = wheel * (float) fadeInFraction;
        pitchDepth = pitchDepthParam * d;
        ampDepth = ampDepthParam * d;
    }
    else
    {
        // Starts from the depths of the last held frame, so there is no jump; the wheel no longer
        // scales them.
        ampDepth += (ampDepthTarget - ampDepth) * settleCoef;
        pitchDepth += (pitchDepthTarget - pitchDepth) * settleCoef;
        lfoRateCurrent += (lfoRateTarget - lfoRateCurrent) * settleCoef;
    }

    applyDepths (s);

    // The LFO keeps its rate until settling begins, then follows the gliding value.
    if (settling && lfoFrequency != (double) lfoRateCurrent)
    {
        lfoFrequency = (double) lfoRateCurrent;
        updatePhaseIncrement();
    }
    ++frameCount;
}
