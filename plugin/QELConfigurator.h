#pragma once

#include "engine/ZnConfigurator.h"

#include <vector>

class XRDParameterList;
class ZnParamFloat;
class ZnInstrument;
class ZnMixEffects;

/** The product's engine hooks: microphone, DI and sound-mode mix and gains
    by sample group per voice frame, bus mutes, channel equalisers and the
    effects rack per chunk, pan and master volume per output frame, start
    position and envelope by sample group, the hold pedal on sounding voices
    and a cap of 50 releasing voices.

    Every product setting is read from the parameter list at the moment of
    the hook; float settings that shape sound are read through their
    smoothers (one smoother step per read, audio thread only). Bus 0 carries
    the microphones and bus 1 the DI; further buses get no mute and no
    equaliser. Nothing here allocates on the audio thread. */
class QELConfigurator : public ZnConfigurator
{
public:
    static constexpr int maxReleasingVoices = 50;

    /** The neighbours are not owned; effects may be null (nothing runs). */
    QELConfigurator (ZnInstrument* instrument, XRDParameterList* parameterList, ZnMixEffects* effects = nullptr);

    void configuratorInitOrReset() override;
    void configVoiceSamples1 (float& left, float& right, ZnSample* sample, ZnVoice* voice) override;
    bool voiceHookIsSteady (ZnVoice* voice) override;
    void configVoiceBlock (float* left, float* right, int n, ZnSample* sample, ZnVoice* voice) override;
    void configInstSamples1 (float& left, float& right) override;
    void configInstBlock (float* left, float* right, int n) override;
    void configComplementInstBlock (float* left, float* right, int n, int bus) override;
    void configInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1* fx) override;
    void configComplementInstSamples1 (float& left, float& right, int bus) override;
    void configComplementInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1* fx, int bus) override;
    void configVoicePreparation (ZnVoice::VoiceConfig& config, ZnSample* sample, ZnEnvelopeConfig& envelope,
                                 ZnCtrlExt& ext, ZnVoice* voice, int complementIndex) override;
    /** Thread of the parameter dispatch: writes the voice's release flag
        and coefficient (single 32-bit values). */
    void configLiveVoiceEnvelope (ZnVoice* voice, EnvType stage, float value, int, int) override;
    void onVoiceReset (ZnVoice* voice) override;
    void onVoiceStartRelease (ZnVoice* voice) override;

    /** Sets the effects the bus and output hooks run (null: none). */
    void setEffects (ZnMixEffects* effects) noexcept { mixEffects = effects; }

    ZnInstrument* instrument;
    XRDParameterList* parameterList;
    std::vector<ZnVoice*> releasingVoices;

private:
    /** Whether the bus's mute (microphone bus 0, DI bus 1) is on. */
    bool busMuted (int bus) const;
    /** What configVoiceSamples1 does to a voice's frame: the microphone, DI
        or sound-mode route with its volumes, then the gain of the sample's
        group. */
    struct VoiceMix
    {
        enum Route { silent, direct, microphones, firstMicrophone };
        Route route = silent;
        float first = 0.0f;    // DI volume, or microphone 1
        float second = 0.0f;   // microphone 2
        float gain = 1.0f;

        void apply (float& left, float& right) const noexcept
        {
            float l = 0.0f, r = 0.0f;
            if (route == direct)
                l = r = left * first;
            else if (route != silent)
            {
                const float a = left * first;
                const float b = right * second * 0.3f;
                if (route == microphones)
                {
                    l = a - b;
                    r = a + b;
                }
                else
                    l = r = a;
            }
            left = l * gain;
            right = r * gain;
        }
    };

    /** Reads the mix of a voice's frame: one smoother step for each smoothed
        setting the voice's route and group read. */
    VoiceMix readVoiceMix (ZnSample* sample, ZnVoice* voice);
    /** The smoothed gain setting of a sample group, or null (fixed gain). */
    ZnParamFloat* groupGainParameter (int groupId) const noexcept;

    ZnMixEffects* mixEffects;
};
