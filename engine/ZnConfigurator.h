#pragma once

#include "engine/ZnEnvelopeConfig.h"
#include "engine/ZnVoice.h"

#include <string>

class ZnFxModuleV1;
class ZnSample;
struct ZnCtrlExt;

/** What is particular to one product in the sample engine: the engine calls
    these hooks at fixed points (voice start, every voice frame, every bus
    frame, every chunk, every output frame, voice release and reset). The
    per-frame and per-chunk hooks run on the audio thread and must neither
    allocate nor lock. */
class ZnConfigurator
{
public:
    enum class EnvType { attack = 0, decay, sustain, release };

    virtual ~ZnConfigurator() = default;

    /** The voice pool is being rebuilt (audio suspended). */
    virtual void configuratorInitOrReset() {}
    /** A voice's raw interpolated frame, before envelope and gains. */
    virtual void configVoiceSamples1 (float& left, float& right, ZnSample* sample, ZnVoice* voice) {}
    /** Whether configVoiceSamples1, for this voice over the frames about to
        be rendered, shapes every frame alike and changes nothing (no
        smoothed setting it reads is moving). Then the engine may render the
        voice's frames in runs and call configVoiceBlock for them instead; it
        otherwise calls configVoiceSamples1 frame by frame, voices
        interleaved. By default false. */
    virtual bool voiceHookIsSteady (ZnVoice* voice) { (void) voice; return false; }
    /** configVoiceSamples1 over n frames of one voice, in place; only called
        while voiceHookIsSteady answers true for the voice. */
    virtual void configVoiceBlock (float* left, float* right, int n, ZnSample* sample, ZnVoice* voice)
    {
        for (int i = 0; i < n; ++i)
            configVoiceSamples1 (left[i], right[i], sample, voice);
    }
    /** One stereo output frame, after the output effects. */
    virtual void configInstSamples1 (float& left, float& right) {}
    /** configInstSamples1 over n frames in place, frame by frame unless an override knows a
        faster way to the same result. */
    virtual void configInstBlock (float* left, float* right, int n)
    {
        for (int i = 0; i < n; ++i)
            configInstSamples1 (left[i], right[i]);
    }
    /** The summed output of one chunk. */
    virtual void configInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1* fx) {}
    /** One frame of a bus sum. */
    virtual void configComplementInstSamples1 (float& left, float& right, int bus) {}
    /** configComplementInstSamples1 over n frames of a bus in place. */
    virtual void configComplementInstBlock (float* left, float* right, int n, int bus)
    {
        for (int i = 0; i < n; ++i)
            configComplementInstSamples1 (left[i], right[i], bus);
    }
    /** One chunk of a bus (channels of numFrames samples). */
    virtual void configComplementInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1* fx, int bus) {}
    /** Start position and envelope of a voice about to start. */
    virtual void configVoicePreparation (ZnVoice::VoiceConfig& config, ZnSample* sample, ZnEnvelopeConfig& envelope,
                                         ZnCtrlExt& ext, ZnVoice* voice, int complementIndex) {}
    /** The release settings of a sounding voice changed (hold pedal). */
    virtual void configLiveVoiceEnvelope (ZnVoice* voice, EnvType stage, float value, int, int) {}
    /** Once per chunk after the bus hooks; does nothing here. */
    virtual void configSoundMode (float* const* const* buses, int numFrames, ZnFxModuleV1* fx, int) {}
    virtual int getDoublingComplementIndex() { return 0; }
    /** A voice stopped. */
    virtual void onVoiceReset (ZnVoice* voice) {}
    /** A voice entered its release. */
    virtual void onVoiceStartRelease (ZnVoice* voice) {}
    virtual void processBend (float& left, float& right, int bus) {}
    /** Loading thread, after a database's last sample; the result is unused. */
    virtual bool loadSampleHelper1 (const std::string& dbName) { return true; }
    virtual void processDouble (float&, float&, int, int) {}
};
