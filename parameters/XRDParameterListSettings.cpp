#include "parameters/LocalParameters.h"

#include "engine/ZnConfigurator.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnModControl.h"
#include "engine/ZnSamplePool.h"
#include "engine/ZnPluginExtAPI.h"

#include <algorithm>
#include <atomic>
#include <mutex>

// The player and engine settings (ids 307..324, 340..353).

namespace
{
constexpr int pedalNoiseArticulation = 65;
constexpr int pedalNoiseVelocity = 60;
constexpr int minVoices = 2, maxVoices = 256;
} // namespace

void XRDParameterList::dispatchSettings (int id, float value)
{
    auto* param = getParam (id);
    switch (id)
    {
        case Str_4_Tuner:
        case Str_3_Tuner:
        case Str_2_Tuner:
        case Str_1_Tuner:
        {
            const int i = id - Str_4_Tuner;
            intParam (id).setParamValue (value);
            openStringNotes_[(size_t) i] = ZnBassTables::openStringNotes[i] + intParam (id).getValue();
            return;
        }
        case Hold_Pedal_Tog:
        {
            const bool wasOn = boolParam (id).getValue();
            if (isLive() && value <= 0.5f && wasOn && boolParam (Pedal_Noise_Tog).getValue())
                queueMessage (ZnCtrlMsg::noteOn, pedalNoiseArticulation, 0, pedalNoiseVelocity, true);
            boolParam (id).setParamValue (value);
            pedalStores_.fetch_add (1);
            applyHoldPedalToVoices();
            return;
        }
        case S_Mod_Pitch_Range:
        case S_Mod_Volume_Range:
            floatParam (id).setParamValue (value);
            if (modControl_ != nullptr)
                (id == S_Mod_Pitch_Range ? modControl_->pitchChanged : modControl_->volumeChanged).exchange (true);
            return;
        case S_Mod_Time:
            floatParam (id).setParamValue (std::trunc (value));
            if (modControl_ != nullptr)
                modControl_->timeChanged.exchange (true);
            return;
        case Cycle_Mode_Switch:
            intParam (id).setParamValue (value);
            if (instrument_ == nullptr)
                return;
            instrument_->roundRobinMode = intParam (id).getValue();
            if (isLive())
            {
                instrument_->audioModule.roundRobinCounter = 0;
                if (auto* pool = instrument_->audioModule.samplePool)
                    pool->resetCycle();
            }
            return;
        case Master_Tune:
            intParam (id).setParamValue (value);
            if (instrument_ != nullptr)
                instrument_->masterTune = intParam (id).getValue();
            return;
        case Max_Voices:
            intParam (id).setParamValue (value);
            // Suspending audio waits for the audio callback: only the message
            // thread rebuilds at once; any other thread (an audio thread,
            // known or not yet) leaves the rebuild to it. A rebuild at once
            // replaces one left before with an older count.
            if (! mayWorkAtOnce())
                deferredChanges_.post (id, value);
            else
                deferredChanges_.runNow (id, (float) intParam (id).getValue());
            return;
        case Vel_Sensitivity:
        {
            floatParam (id).setParamValue (value);
            if (instrument_ == nullptr)
                return;
            const float s = value * 0.01f;
            for (int v = 1; v <= 127; ++v)
                instrument_->velocityGain[(size_t) v] = (float) v / 127.0f * s + (1.0f - s);
            return;
        }
        default:
            // Store only: 307, 312, 314..317, 321, 323, 324, 343..353.
            param->setValueAsFloat (value);
            return;
    }
}

void XRDParameterList::applyHoldPedalToVoices() noexcept
{
    if (instrument_ == nullptr || instrument_->configurator == nullptr)
        return;
    // The sounding voices' envelopes belong to the render. The thread
    // rendering a block walks them at once (a learned controller, the
    // block's start); no rebuild frees a voice while a block runs. Another
    // thread walks only holding the clock gate, which it takes only while
    // no block runs or comes, and the pool's owner (a rebuild's), and never
    // waits for either: while blocks come, the next one brings the voices to
    // the value stored last before it renders. The hook writes the voice's
    // release from the value as it is then.
    if (instrument_->rendersBlock())
    {
        // Once per call: a host storing on and on never holds the block here.
        if (pedalStores_.load() != pedalWalked_.load())
            walkHoldPedal();
        return;
    }
    while (pedalStores_.load() != pedalWalked_.load())
    {
        // Pairs with the fence after letting go below: of a store whose try
        // fails and a walker letting go, one sees the other.
        std::atomic_thread_fence (std::memory_order_seq_cst);
        {
            const ZnClockGate::Scope gate (instrument_->clockGate);
            if (! gate.held())
                return;
            std::unique_lock<std::recursive_mutex> owner (instrument_->poolLock, std::try_to_lock);
            if (! owner.owns_lock())
                return;
            walkHoldPedal();
        }
        std::atomic_thread_fence (std::memory_order_seq_cst);
    }
}

void XRDParameterList::walkHoldPedal() noexcept
{
    const uint32_t stores = pedalStores_.load();
    auto& pool = instrument_->audioModule;
    for (int v = 0; v < pool.voiceCount; ++v)
        if (auto* voice = pool.voices[(size_t) v].get(); voice != nullptr && voice->active.load())
            instrument_->configurator->configLiveVoiceEnvelope (voice, ZnConfigurator::EnvType::attack, -1.0f, -1, -1);
    pedalWalked_.store (stores);
}

void XRDParameterList::rebuildVoicePool()
{
    if (instrument_ == nullptr)
        return;
    // The pool's owner for the whole rebuild: another thread's rebuild, a
    // database switch or a voice walk waits for it. It is not the rack's
    // lock, which an offline block may be waiting for inside the gate that
    // the suspension closes.
    const std::lock_guard<std::recursive_mutex> owner (instrument_->poolLock);
    // The count stored last, read as the owner: of two threads that each
    // stored a count and then rebuilt, the one rebuilding last builds the
    // count that stands.
    const int n = std::clamp (intParam (Max_Voices).getValue(), minVoices, maxVoices);
    // A pool that already has the count is left as it is: a rebuild stops
    // every note that rings, and a restore or a preset sets the count again.
    if (n == instrument_->maxVoices && n == instrument_->audioModule.voiceCount)
        return;
    // The notes the rebuild stops leave the control module as at a release
    // of all, in the audio thread's next block: a later note-off of their
    // keys then finds nothing to release, and plays no release noise.
    queueMessage (ZnCtrlMsg::fastReleaseAll, -1, 0, 0, false);
    if (api_ != nullptr)
        api_->suspendAudioIO (true);
    // reInitVoices holds the streaming registry's lock while it stops and
    // frees the voices, so the streaming thread never visits them meanwhile.
    instrument_->maxVoices = n;
    instrument_->audioModule.reInitVoices();
    if (api_ != nullptr)
        api_->suspendAudioIO (false);
}
