/*
 * Gives the engine the product's sound rules through hooks it calls while rendering. A voice's
 * start position and envelope follow from its sample's group id; its frames are routed and scaled
 * by sound mode, volumes and group gain. Other hooks mute and equalise the two buses and apply the
 * effects rack, pan and master volume to the output. Block hooks must sound like their frame
 * versions, so they hold a gain constant only while its smoother is at rest. A mode change
 * crossfades on a frame clock that configSoundMode advances, and releasing voices are listed
 * oldest first.
 */
#include "plugin/QELConfigurator.h"

#include "engine/ZnAudioModule.h"
#include "engine/ZnInstrument.h"
#include "dsp/ZnMixEffects.h"
#include "engine/ZnModControl.h"
#include "engine/ZnSample.h"
#include "parameters/LocalParameters.h"
#include "plugin/XRDArticulationGroups.h"

#include <algorithm>
#include <cmath>

namespace
{
using G = XRDArticulationGroups;

bool inRange (int id, int low, int high) noexcept { return id >= low && id <= high; }

// The sample groups that the mix, start positions and envelopes treat apart,
// besides the legato and slide classes of XRDArticulationGroups (group ids of
// the instrument's database).
bool isStringBuzz (int id) noexcept { return inRange (id, 0, 4); }             // 4: below the open low string
bool isFretNoise (int id) noexcept { return inRange (id, 9, 12); }
constexpr int fretReleaseNoise = 13;
bool isHit (int id) noexcept { return inRange (id, 14, 16); }                  // the rim and top hits
bool isFingerReleaseNoise (int id) noexcept { return inRange (id, 40, 43); }
bool isScratch (int id) noexcept { return id == 44 || id == 45; }
bool isBodySlap (int id) noexcept { return id == 60 || id == 61; }
bool isStringSlapNoise (int id) noexcept { return inRange (id, 62, 65); }
constexpr int wheelThresholdNoise = 81;                                        // the wheels' threshold sound

/** A smoother at rest: its next value is its value again, so it stays. */
bool atRest (const ZnParamFloat& p) noexcept
{
    // Works out the smoother's next step without taking it. The comparison has to be exact: a
    // value still creeping by one rounding step counts as moving, so holding it constant for a
    // block changes nothing.
    return p.smoothGain_ * p.getValue() - p.smoothFeedback_ * p.smoothed_ == p.smoothed_;
}

/** Noises and effect sounds: 5 ms attack, 10 s release at full level; the
    envelope parameters do not apply. */
bool hasNoiseEnvelope (int id) noexcept
{
    return id == fretReleaseNoise || isHit (id) || G::isLowVelocitySlap (id) || isFingerReleaseNoise (id)
        || isScratch (id) || isBodySlap (id) || isStringSlapNoise (id) || id == wheelThresholdNoise;
}
} // namespace

QELConfigurator::QELConfigurator (ZnInstrument* owner, XRDParameterList* list, ZnMixEffects* effects)
    : instrument (owner), parameterList (list), mixEffects (effects)
{
    // Reserves room for every voice slot up front; insertions stop at this capacity, so the list
    // never reallocates later.
    releasingVoices.reserve (ZnAudioModule::maxVoiceSlots);
}

void QELConfigurator::configuratorInitOrReset()
{
    releasingVoices.clear();
    modeTarget_ = -1;
    modeGliding_ = false;
    for (auto& g : busGlides_)
        g.restart();
}

QELConfigurator::ModeWeights QELConfigurator::weightsOf (int mode) noexcept
{
    // 0 both microphones and the DI, 1 the microphones, 2 the body microphone and the DI, 3 the DI.
    switch (mode)
    {
        case 0: return { 1.0f, 1.0f, 1.0f };
        case 1: return { 1.0f, 1.0f, 0.0f };
        case 2: return { 1.0f, 0.0f, 1.0f };
        default: return { 0.0f, 0.0f, 1.0f };
    }
}

int64_t QELConfigurator::frameNow() const noexcept
{
    // framesBefore_ holds the finished chunks and currentFrame the position in the running one, so
    // the clock runs on over chunk borders and a crossfade can span several chunks.
    return framesBefore_ + (instrument != nullptr ? instrument->currentFrame : 0);
}

bool QELConfigurator::modeSteady (int mode) noexcept
{
    // The first query after a reset adopts the mode outright, so the first notes start at its
    // weights instead of gliding from a mode that never sounded.
    if (modeTarget_ < 0)
    {
        modeTarget_ = mode;
        modeNow_ = weightsOf (mode);
    }
    return ! modeGliding_ && mode == modeTarget_;
}

QELConfigurator::ModeWeights QELConfigurator::modeWeightsNow (int mode) noexcept
{
    if (modeSteady (mode))
        return modeNow_;
    const int64_t frame = frameNow();
    if (mode != modeTarget_)
    {
        // From where the weights are (a crossfade may be running) to the new mode's.
        modeFrom_ = modeNow_;
        modeTo_ = weightsOf (mode);
        modeTarget_ = mode;
        modeStart_ = frame;
        modeGliding_ = true;
    }
    const int length = ZnGainGlide<>::lengthFor (instrument != nullptr ? (double) instrument->engineRate : 44100.0);
    // The + 1 makes the first frame move already: with a length of 4, t runs 0.25, 0.5, 0.75, and
    // step 4 takes modeTo_ itself, free of rounding. As t comes from the frame number and not from
    // a count of calls, several voices asking on one frame get the same weights.
    const int64_t step = frame - modeStart_ + 1;
    if (step >= length || step < 0)
    {
        modeGliding_ = false;
        modeNow_ = modeTo_;
        return modeNow_;
    }
    const float t = (float) step / (float) length;
    const auto mix = [t] (float a, float b) { return a + t * (b - a); };
    // Halfway from mode 0 to mode 3 this gives body 0.5, ambience 0.5 and DI 1. Storing the result
    // lets a further mode change start from here without a jump.
    modeNow_ = { mix (modeFrom_.body, modeTo_.body), mix (modeFrom_.ambience, modeTo_.ambience), mix (modeFrom_.di, modeTo_.di) };
    return modeNow_;
}

void QELConfigurator::configSoundMode (float* const* const*, int numFrames, ZnFxModuleV1*, int)
{
    framesBefore_ += numFrames;
    if (instrument != nullptr && instrument->audioModule.activeVoices.empty())
    {
        // Nothing sounds: there is nothing to crossfade.
        const int mode = parameterList->intParam (M_Sound_Mode).getValue();
        modeTarget_ = mode;
        modeNow_ = weightsOf (mode);
        modeGliding_ = false;
    }
}

// The order of the tests decides: the fret noises come before the legato test, matching their
// exclusion in readVoiceMix, so both agree on which setting a group uses. Null stands for a fixed
// gain and also for groups left at 1, such as the hits.
ZnParamFloat* QELConfigurator::groupGainParameter (int id) const noexcept
{
    auto& list = *parameterList;
    if (isStringBuzz (id))
        return nullptr;
    if (isFretNoise (id))
        return &list.floatParam (M_FA_Gain);
    if (id == fretReleaseNoise)
        return &list.floatParam (M_FR_Gain);
    if (G::isLegato (id))
        return nullptr;
    if (isFingerReleaseNoise (id))
        return &list.floatParam (M_Rel_Gain);
    if (isScratch (id) || isBodySlap (id) || id == wheelThresholdNoise)
        return &list.floatParam (M_Fx_Gain);
    if (isStringSlapNoise (id))
        return &list.floatParam (M_Acc_Gain);
    return nullptr;
}

QELConfigurator::VoiceMix QELConfigurator::readVoiceMix (ZnSample* sample, ZnVoice* voice)
{
    auto& list = *parameterList;
    const int mode = list.intParam (M_Sound_Mode).getValue();
    VoiceMix mix;
    if (modeSteady (mode))
    {
        // Every nextSmoothed moves its smoother, so the settings read in this branch must be the
        // ones voiceHookIsSteady tests. A DI voice in mode 1 reads no volume and keeps the silent
        // route.
        if (voice->complementIndex != 0)
        {
            if (mode != 1)
            {
                mix.route = VoiceMix::direct;
                mix.first = list.floatParam (M_DI_Vol).nextSmoothed();
            }
        }
        else
        {
            // Both volumes are stepped even in modes that use one or neither, so the smoothers
            // keep following their settings and a mode change does not bring up an old level.
            mix.first = list.floatParam (M_Mic_1_Vol).nextSmoothed();
            mix.second = list.floatParam (M_Mic_2_Vol).nextSmoothed();
            if (mode == 0 || mode == 1)
                mix.route = VoiceMix::microphones;
            else if (mode == 2)
                mix.route = VoiceMix::firstMicrophone;
        }
    }
    else
    {
        const auto weights = modeWeightsNow (mode);
        if (voice->complementIndex != 0)
        {
            mix.route = VoiceMix::direct;
            mix.first = list.floatParam (M_DI_Vol).nextSmoothed() * weights.di;
        }
        else
        {
            mix.route = VoiceMix::blended;
            mix.first = list.floatParam (M_Mic_1_Vol).nextSmoothed();
            mix.second = list.floatParam (M_Mic_2_Vol).nextSmoothed();
            mix.firstWeight = weights.body;
            mix.secondWeight = weights.ambience;
        }
    }

    const int id = sample->info.groupId;
    if (isStringBuzz (id))
        mix.gain = 0.8f;
    else if (G::isLegato (id) && ! isFretNoise (id) && id != fretReleaseNoise)
        mix.gain = 0.9f;
    else if (auto* p = groupGainParameter (id))
    {
        mix.gain = p->nextSmoothed();
        if (isFingerReleaseNoise (id))
            mix.gain *= voice->complementIndex == 1 ? 0.5f : 1.0f;
        else if (id == wheelThresholdNoise)
            mix.gain = 0.5f * mix.gain;
    }
    return mix;
}

void QELConfigurator::configVoiceSamples1 (float& left, float& right, ZnSample* sample, ZnVoice* voice)
{
    readVoiceMix (sample, voice).apply (left, right);
}

// True only while no crossfade runs and the smoothers readVoiceMix would step for this voice are
// at rest. A setting newly read there has to be tested here too, or a block would freeze a moving
// gain.
bool QELConfigurator::voiceHookIsSteady (ZnVoice* voice)
{
    if (voice->sample == nullptr)
        return false;
    auto& list = *parameterList;
    const int mode = list.intParam (M_Sound_Mode).getValue();
    if (! modeSteady (mode))
        return false;
    if (voice->complementIndex != 0)
    {
        if (mode != 1 && ! atRest (list.floatParam (M_DI_Vol)))
            return false;
    }
    else if (! atRest (list.floatParam (M_Mic_1_Vol)) || ! atRest (list.floatParam (M_Mic_2_Vol)))
        return false;
    const auto* gain = groupGainParameter (voice->sample->info.groupId);
    return gain == nullptr || atRest (*gain);
}

void QELConfigurator::configVoiceBlock (float* left, float* right, int n, ZnSample* sample, ZnVoice* voice)
{
    // One read serves all n frames. This equals n calls of configVoiceSamples1 only in the state
    // voiceHookIsSteady reports; otherwise the smoothers would take one step instead of n.
    const VoiceMix mix = readVoiceMix (sample, voice);
    for (int i = 0; i < n; ++i)
        mix.apply (left[i], right[i]);
}

void QELConfigurator::configInstSamples1 (float& left, float& right)
{
    auto& list = *parameterList;
    left *= list.leftPanGain_.nextSmoothed();
    right *= list.rightPanGain_.nextSmoothed();
    const float master = list.floatParam (M_Master_Vol).nextSmoothed();
    left *= master;
    right *= master;
}

void QELConfigurator::configInstBlock (float* left, float* right, int n)
{
    auto& list = *parameterList;
    auto& master = list.floatParam (M_Master_Vol);
    if (! atRest (list.leftPanGain_) || ! atRest (list.rightPanGain_) || ! atRest (master))
    {
        ZnConfigurator::configInstBlock (left, right, n);
        return;
    }
    // At rest the gains are the same on every frame: the frame hook's two products, in its order.
    const float l = list.leftPanGain_.nextSmoothed(), r = list.rightPanGain_.nextSmoothed(), m = master.nextSmoothed();
    for (int i = 0; i < n; ++i)
    {
        // l * m is not folded into one factor: floating-point products depend on their grouping,
        // so the block could differ from the frame hook in the last bit.
        left[i] = left[i] * l * m;
        right[i] = right[i] * r * m;
    }
}

void QELConfigurator::configComplementInstBlock (float* left, float* right, int n, int bus)
{
    if (bus != 0 && bus != 1)
        return;
    // A mute (a solo, a sound mode) glides the bus out or back in over a few milliseconds.
    auto& glide = busGlides_[(size_t) bus];
    const float target = busMuted (bus) ? 0.0f : 1.0f;
    // One stored rate serves both glides, so whichever bus sees the change sets both; otherwise
    // the other bus would find the rates equal and keep its old timing. The initial 0 makes the
    // first block set them.
    if (instrument != nullptr && instrument->engineRate != busGlideRate_)
    {
        busGlideRate_ = instrument->engineRate;
        for (auto& g : busGlides_)
            g.setRate (busGlideRate_);
    }
    // Both tests are needed: a bus that has settled at 1 is steady as well, but must be heard.
    if (glide.steadyAt (target) && glide.value() == 0.0f)
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        return;
    }
    float* channels[2] { left, right };
    glide.apply (channels, 2, n, target);
}

void QELConfigurator::configInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1*)
{
    if (numChannels != 2 || mixEffects == nullptr)
        return;
    if (parameterList->boolParam (FX_Bypassed).getValue() || mixEffects->rackHasWork())
        mixEffects->processRack (channels, numFrames);
}

bool QELConfigurator::busMuted (int bus) const
{
    auto& list = *parameterList;
    return (bus == 0 && list.boolParam (M_Mic_Mute).getValue()) || (bus == 1 && list.boolParam (M_DI_Mute).getValue());
}

void QELConfigurator::configComplementInstSamples1 (float& left, float& right, int bus)
{
    configComplementInstBlock (&left, &right, 1, bus);
}

void QELConfigurator::configComplementInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1*, int bus)
{
    if (numChannels != 2 || mixEffects == nullptr || (bus != 0 && bus != 1))
        return;
    const bool on = parameterList->boolParam (bus == 0 ? FX_ChannelEQ_1_Toggle : FX_ChannelEQ_2_Toggle).getValue();
    // Once the toggle is off, the equaliser is still called while it reports a fade-out, so the
    // fade can finish.
    if (on || mixEffects->channelEqFadingOut (bus))
        mixEffects->processChannelEq (bus, channels, numFrames);
}

void QELConfigurator::configVoicePreparation (ZnVoice::VoiceConfig& config, ZnSample* sample,
                                              ZnEnvelopeConfig& envelope, ZnCtrlExt& ext, ZnVoice* voice,
                                              int complementIndex)
{
    auto& list = *parameterList;
    const float r = instrument->engineRate;
    const int id = sample->info.groupId;

    // Noises and slides listed here play from the sample's first frame. Hammer-ons and pull-offs
    // skip 40 ms, cut to whole frames: 1920 at 48 kHz. The rest use M_Start_Time, rounded to the
    // nearest frame: 25 ms at 44.1 kHz is 1102.5 and becomes 1103.
    if (isStringBuzz (id) || isFretNoise (id) || isFingerReleaseNoise (id) || G::isSlideDown (id) || G::isSlideOut (id)
        || G::isSlideUp (id))
        config.startPosition = 0.0;
    else if (G::isHammerOrPull (id))
        config.startPosition = (double) (int64_t) (r * 0.04);
    else
        config.startPosition = std::floor ((double) list.intParam (M_Start_Time).getValue() * (double) r / 1000.0 + 0.5);

    // M_DI_Delay counts in frames, not milliseconds, and shifts the DI voice only. A start of 0
    // with a setting of 20 gives -20.
    if (complementIndex == 1)
        config.startPosition -= (double) list.intParam (M_DI_Delay).getValue();

    const auto attack = (float) list.intParam (M_Attack_Time).getValue();
    const auto decay = (float) list.intParam (M_Decay_Time).getValue();
    const float sustain = list.floatParam (M_Sustain_DB).getValue();
    const auto release = (float) list.intParam (M_Release_Time).getValue();
    const auto set = [&envelope] (float a, float d, float s, float rel)
    {
        envelope.attackTime = a;
        envelope.decayTime = d;
        envelope.sustainLevel = s;
        envelope.releaseTime = rel;
    };
    // The first match wins. Settings go from milliseconds to seconds with a floor: a release of 0
    // becomes 0.001 s, a decay of 10 ms becomes 0.02 s. The attack setting reaches only the last
    // branch; the others fix their own.
    if (isStringBuzz (id))
        set (0.2f, 0.5f, 0.0f, 0.05f);
    else if (isFretNoise (id))
        set (0.005f, 0.5f, -99.0f, 0.05f);
    else if (hasNoiseEnvelope (id))
        set (0.005f, 0.5f, 0.0f, 10.0f);
    else if (G::isLegato (id) || G::isSlideOut (id))
        set (0.005f, std::max (decay / 1000.0f, 0.02f), sustain, std::max (release / 1000.0f, 0.001f));
    else
        set (std::max (attack / 1000.0f, 0.001f), std::max (decay / 1000.0f, 0.02f), sustain,
             std::max (release / 1000.0f, 0.001f));

    envelope.fastReleaseTime = 0.05f;
    const bool noPedal = id == fretReleaseNoise || isFingerReleaseNoise (id) || id == wheelThresholdNoise;
    envelope.longRelease = noPedal ? false : list.boolParam (Hold_Pedal_Tog).getValue();
    envelope.attackTime += ext.attackExtra;

    if (list.modControl_ != nullptr)
        list.modControl_->onVoicePrepared (voice, config.followsModulation);
}

void QELConfigurator::configLiveVoiceEnvelope (ZnVoice* voice, EnvType, float, int, int)
{
    // The pedal holds the notes a player lets go, not the ones the engine cuts
    // short: a voice stolen for a waiting note, or fast-released, keeps its
    // fast fade (a 90 s one would keep the waiting note from starting).
    if (voice->fastReleased || voice->hasDeferredStart)
        return;
    const bool pedal = parameterList->boolParam (Hold_Pedal_Tog).getValue();
    voice->envelope.longRelease = pedal;
    // releaseTime is only read, so lifting the pedal brings back the voice's own release. For the
    // coefficient, 0.5 s at 48 kHz is 24000 frames and gives about 0.0000417; zero frames would
    // divide by zero and take 1 instead.
    const float seconds = pedal ? 90.0f : voice->envelope.releaseTime;
    const float frames = seconds * instrument->engineRate;
    voice->envelope.releaseCoef = frames > 0.0f ? 1.0f - std::exp (-1.0f / frames) : 1.0f;
}

void QELConfigurator::onVoiceStartRelease (ZnVoice* voice)
{
    if (std::find (releasingVoices.begin(), releasingVoices.end(), voice) != releasingVoices.end())
        return;
    if ((int) releasingVoices.size() >= maxReleasingVoices)
    {
        // New entries go to the back, so the walk starts at the oldest release and passes voices
        // already fading fast. A shortened voice stays listed until onVoiceReset, so the list can
        // exceed 50 meanwhile.
        for (auto* listed : releasingVoices)
        {
            if (listed->fastReleased)
                continue;
            if (listed->active.load (std::memory_order_relaxed) && listed->config.allowFastRelease
                && listed->fastRelease() && ! listed->config.endedWithoutRelease)
                onVoiceStartRelease (listed);
            // The walk ends at the first candidate, even if that one could not be shortened. Going
            // on would also be wrong because the calls above may change the list being iterated.
            break;
        }
    }
    if (releasingVoices.size() < releasingVoices.capacity())
        releasingVoices.push_back (voice);
}

void QELConfigurator::onVoiceReset (ZnVoice* voice)
{
    // Once the entry is gone, a later release of the same voice object is listed anew at the back
    // instead of being dropped as a duplicate.
    if (auto it = std::find (releasingVoices.begin(), releasingVoices.end(), voice); it != releasingVoices.end())
        releasingVoices.erase (it);
    if (parameterList->modControl_ != nullptr)
        parameterList->modControl_->removeVoice (voice);
}
