#pragma once

#include "dsp/ZnGainGlide.h"
#include "engine/ZnConfigurator.h"

#include <array>
#include <cstdint>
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

    /** Once per chunk after the bus hooks: counts the chunk's frames, the clock of the sound
        mode's crossfade; with no voice sounding a new mode is taken at once. */
    void configSoundMode (float* const* const* buses, int numFrames, ZnFxModuleV1* fx, int) override;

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
        /** blended: the microphones, each weighted, while the sound mode crossfades. */
        enum Route { silent, direct, microphones, firstMicrophone, blended };
        Route route = silent;
        float first = 0.0f;    // DI volume (times its weight while blended), or microphone 1
        float second = 0.0f;   // microphone 2
        float gain = 1.0f;
        float firstWeight = 1.0f, secondWeight = 1.0f; // blended only

        void apply (float& left, float& right) const noexcept
        {
            float l = 0.0f, r = 0.0f;
            if (route == direct)
                l = r = left * first;
            else if (route == blended)
            {
                const float a = left * first * firstWeight;
                const float b = right * second * 0.3f * secondWeight;
                l = a - b;
                r = a + b;
            }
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

    /** What a sound mode lets through: the body microphone, the ambience microphone and the DI,
        each 1 or 0. A change of mode crossfades in a straight line between the two sets over
        ZnGainGlide's time, counted in engine frames: every version is the same voices, mixed
        otherwise, and the level stays between the two modes'. */
    struct ModeWeights
    {
        float body = 1.0f, ambience = 1.0f, di = 1.0f;
    };
    static ModeWeights weightsOf (int mode) noexcept;
    /** The weights at the frame being rendered, starting a crossfade when the mode changed. */
    ModeWeights modeWeightsNow (int mode) noexcept;
    /** Whether the mode's weights stay as they are over the frames to come (no crossfade runs
        or starts). */
    bool modeSteady (int mode) noexcept;
    /** The engine frame being rendered: the frames of the chunks before it and the frame within. */
    int64_t frameNow() const noexcept;

    /** Reads the mix of a voice's frame: one smoother step for each smoothed
        setting the voice's route and group read. */
    VoiceMix readVoiceMix (ZnSample* sample, ZnVoice* voice);
    /** The smoothed gain setting of a sample group, or null (fixed gain). */
    ZnParamFloat* groupGainParameter (int groupId) const noexcept;

    ZnMixEffects* mixEffects;

    // The sound mode's crossfade (audio thread). modeTarget_ -1: nothing rendered since the voices
    // were built, so the next mode read is taken at once.
    int64_t framesBefore_ = 0;
    int modeTarget_ = -1;
    bool modeGliding_ = false;
    int64_t modeStart_ = 0;
    ModeWeights modeFrom_, modeTo_, modeNow_;
    // The two buses' mutes: 1 heard, 0 muted, gliding between (audio thread).
    std::array<ZnGainGlide<>, 2> busGlides_;
    float busGlideRate_ = 0.0f;
};
