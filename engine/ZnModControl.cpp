/*
 * Feeds parameter values into the modulators of the voices in modulatedVoices. A voice enters that
 * list when it starts while modulation is on, or when applyChanges finds the wheel raised and
 * collects the active voices; both ways lead through turnOn, so a listed voice is an armed one.
 * Later changes reach listed voices through the four flags, until removeVoice takes the voice out.
 */
#include "engine/ZnModControl.h"

#include "engine/ZnAudioModule.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnVoice.h"
#include "foundation/ZnParamBool.h"
#include "foundation/ZnParamFloat.h"

#include <algorithm>

namespace
{
/** Values of a slot without a parameter: those a modulator is built with. */
constexpr float defaults[] { 100.0f, 6.0f, 150.0f, 200.0f, 300.0f, 500.0f, 2000.0f, 100.0f, 0.0f };
} // namespace

ZnModControl::ZnModControl (ZnInstrument* owner, ZnParameterList* list)
    : instrument (owner), parameterList (list)
{
    // Reserved once here: the code that appends checks against this capacity, so the list does not
    // reallocate while voices play.
    modulatedVoices.reserve (ZnAudioModule::maxVoiceSlots);
}

float ZnModControl::value (Slot slot, float fallback) const noexcept
{
    auto* p = params[(size_t) slot];
    return p != nullptr ? p->getValue() : fallback;
}

// Works in two parts: the parameter values are copied on every call, the timeline is set up just
// for a voice not yet armed. The second part needs instrument to be set, for the engine rate.
void ZnModControl::turnOn (ZnVoice* voice) noexcept
{
    auto& m = *voice->modulator;
    // Cents to semitones: 100 becomes 1.0.
    const float pitch = value (pitchRange, defaults[pitchRange]) * 0.01f;
    m.pitchDepthParam = pitch;
    m.pitchDepthSmoother.setTargetValue (pitch);
    const float volume = value (volumeRange, defaults[volumeRange]);
    m.ampDepthParam = volume;
    m.ampDepthSmoother.setTargetValue (volume);
    // The floor of 1 ms keeps the division finite; 150 ms gives about 6.67 cycles per second.
    const float time = std::max (value (modTime, defaults[modTime]), 1.0f);
    const float rate = 1000.0f / time;
    m.rateHz = rate;
    m.rateSmoother.setTargetValue (rate);
    m.delayMs = value (startTime, defaults[startTime]);
    m.fadeInMsParam = value (attackTime, defaults[attackTime]);
    m.holdMs = value (holdTime, defaults[holdTime]);
    m.settleMs = value (decayTime, defaults[decayTime]);
    m.amount = (float) ((double) value (sustain, defaults[sustain]) * 0.01);
    // The divisor runs from 1.5 at amount 0 to 1 at amount 1, so a 6 Hz rate starts from 4 Hz and
    // reaches 6 Hz at full amount.
    m.lfoRateTarget = rate / (1.5f - 0.5f * m.amount);
    m.wheelTarget = value (wheelSlot, defaults[wheelSlot]);
    m.ampDepthTarget = volume * m.amount;
    m.pitchDepthTarget = pitch * m.amount;
    m.autoMode = autoModParam != nullptr ? autoModParam->getValue() : true;
    // An armed voice keeps its place in the delay, fade-in and hold; going on would restart them
    // in the middle of a note.
    if (m.enabled)
        return;

    m.enabled = true;
    const float r = instrument->engineRate;
    // The ends are frame counts from arming, each added to the one before. At 48000 Hz, a delay of
    // 200 ms, a fade-in of 300 ms and a hold of 500 ms end at 9600, 24000 and 48000.
    m.delayEnd = (int32_t) (m.delayMs * 0.001f * r);
    m.fadeInEnd = (int32_t) (r * m.fadeInMsParam * 0.001f) + m.delayEnd;
    m.holdEnd = (int32_t) (m.holdMs * 0.001f * r) + m.fadeInEnd;
    m.frameCount = 0;
    m.ampDepth = 0.0f;
    m.pitchDepth = 0.0f;
    m.tremoloGain = 1.0f;
    m.vibratoRatio = 1.0f;
    m.fadeInFraction = 0.0;
    m.rate = (int32_t) r;
    m.fadeInMs = m.fadeInMsParam;
    m.fadeInFrames = (int32_t) ((float) m.rate * m.fadeInMsParam * 0.001f);
    m.lfoPhase = 0.0;
    m.sampleRate = (double) r;
    m.updatePhaseIncrement();
    // The settle time is taken from the parameter at every arming.
    m.settleCoef = VoiceModulator::settleCoefficient (r, m.settleMs);
    m.lfoRateCurrent = rate * m.rateFactor;
    if (m.lfoFrequency != (double) m.lfoRateCurrent)
    {
        m.lfoFrequency = (double) m.lfoRateCurrent;
        m.updatePhaseIncrement();
    }
}

void ZnModControl::onVoicePrepared (ZnVoice* voice, bool followsModulation) noexcept
{
    if (! followsModulation || ! modulationOn)
        return;
    // A second entry would outlive the voice, because removeVoice erases one.
    if (std::find (modulatedVoices.begin(), modulatedVoices.end(), voice) != modulatedVoices.end())
        return;
    if (modulatedVoices.size() >= modulatedVoices.capacity())
        return;   // never grows on the audio thread; holds every voice of a pool
    modulatedVoices.push_back (voice);
    turnOn (voice);
}

// Each flag is cleared before its parameter is read, so a change arriving in between raises it
// again for the next chunk. Start, attack, hold, decay and sustain have no flag: a voice takes
// them when turnOn next runs for it.
void ZnModControl::applyChanges() noexcept
{
    if (vibratoChanged.exchange (false))
    {
        const float w = value (wheelSlot, 0.0f);
        if (w > 0.001f)
        {
            // Voices that started while modulation was off are not listed, so the list is rebuilt
            // from the active voices. Those still armed from before just get fresh values.
            if (! modulationOn || modulatedVoices.empty())
            {
                modulatedVoices.clear();
                if (auto* pool = instrument != nullptr ? instrument->voicePool() : nullptr)
                    for (auto* voice : pool->activeVoices)
                        if (voice->config.followsModulation && modulatedVoices.size() < modulatedVoices.capacity())
                            modulatedVoices.push_back (voice);
                for (auto* voice : modulatedVoices)
                    turnOn (voice);
                modulationOn = true;
            }
        }
        else
            modulationOn = false;

        // Runs with the wheel down too: voices stay listed and armed, and their wheel target
        // follows to the low value.
        for (auto* voice : modulatedVoices)
        {
            auto& m = *voice->modulator;
            m.wheelTarget = w;
            m.ampDepthTarget = m.amount * m.ampDepthParam;
            m.pitchDepthTarget = m.amount * m.pitchDepthParam;
        }
    }

    // The exchange comes first, so the flag is cleared even with no voice listed. Nothing is lost,
    // as turnOn reads the current time.
    if (timeChanged.exchange (false) && ! modulatedVoices.empty())
    {
        const float rate = 1000.0f / std::max (value (modTime, defaults[modTime]), 1.0f);
        for (auto* voice : modulatedVoices)
        {
            auto& m = *voice->modulator;
            m.rateHz = rate;
            m.rateSmoother.setTargetValue (rate);
            m.lfoRateTarget = rate / (1.5f - 0.5f * m.amount);
        }
    }

    if (volumeChanged.exchange (false) && ! modulatedVoices.empty())
    {
        const float volume = value (volumeRange, defaults[volumeRange]);
        for (auto* voice : modulatedVoices)
        {
            auto& m = *voice->modulator;
            m.ampDepthParam = volume;
            m.ampDepthSmoother.setTargetValue (volume);
            m.ampDepthTarget = m.amount * volume;
            m.pitchDepthTarget = m.amount * m.pitchDepthParam;
        }
    }

    if (pitchChanged.exchange (false) && ! modulatedVoices.empty())
    {
        const float pitch = value (pitchRange, defaults[pitchRange]) * 0.01f;
        for (auto* voice : modulatedVoices)
        {
            auto& m = *voice->modulator;
            m.pitchDepthParam = pitch;
            m.pitchDepthSmoother.setTargetValue (pitch);
            m.ampDepthTarget = m.amount * m.ampDepthParam;
            m.pitchDepthTarget = m.amount * pitch;
        }
    }
}

// Puts the modulator back to neutral, with gain and pitch ratio at 1. fadeInCount is zeroed here
// and not in turnOn, so the next arming relies on this. A voice that was never armed returns at
// once.
void ZnModControl::removeVoice (ZnVoice* voice) noexcept
{
    auto& m = *voice->modulator;
    if (! m.enabled)
        return;
    m.enabled = false;
    m.autoMode = true;
    m.wheel = 0.0f;
    m.wheelTarget = 0.0f;
    m.tremoloGain = 1.0f;
    m.vibratoRatio = 1.0f;
    m.fadeInCount = 0;
    if (auto it = std::find (modulatedVoices.begin(), modulatedVoices.end(), voice); it != modulatedVoices.end())
        modulatedVoices.erase (it);
}
