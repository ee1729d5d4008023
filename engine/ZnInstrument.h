#pragma once

#include "engine/ZnCtrlMsg.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

class ZnAudioModule;
class ZnClock;
class ZnConfigurator;
class ZnControlModule;
class ZnDSHelper;
class ZnPluginExtAPI;
class ZnSample;

/** The engine root as the control module, the clocks, the voices and the
    streaming thread see it: the clock list, the two delivery steps of every
    message (MIDI out, then the voices) and the settings every voice reads
    when it starts. Audio thread unless a line says otherwise. */
class ZnInstrument
{
public:
    static constexpr int maxComplements = 5;

    ZnInstrument();
    virtual ~ZnInstrument() = default;

    /** Appends an armed clock at the end of the clock list under the clock
        lock. Any thread; never allocates on the audio thread. */
    virtual void addClock (ZnClock* clock) = 0;

    /** Takes a clock out of the list under the clock lock and turns it off
        (an auto-delete clock is deleted). A clock not in the list is only
        turned off. */
    virtual void removeClock (ZnClock* clock) = 0;

    /** Copies a note-on or note-off to the MIDI-out buffer (znMidiOutMessage). */
    virtual void convertMessageToMidi (const ZnCtrlMsg& message) = 0;

    /** Starts, releases or marks voices for the message (voice pool). */
    virtual void configVoices (ZnCtrlMsg& message) = 0;

    /** The voice pool, or null for an engine root without voices. The
        streaming thread walks it under the streaming registry's lock. */
    virtual ZnAudioModule* voicePool() noexcept { return nullptr; }

    /** Delivers a shaped message: MIDI out first, then the voices. */
    void deliver (ZnCtrlMsg& message)
    {
        convertMessageToMidi (message);
        configVoices (message);
    }

    /** True while the host renders offline: streaming voices then wait for
        their refills (bounded) instead of counting an underrun. Audio thread;
        lock-free. */
    bool isHostNonRealtime() const noexcept;

    /** The module that shapes messages of the clocks; set once by the module. */
    ZnControlModule* controlModule = nullptr;

    /** Sample layer boundaries; the parameter list appends its defaults when
        it is built. Message thread while the processor is built. */
    juce::Array<int> layerList_;

    /** Held by a standalone build around every parameter change. */
    static juce::CriticalSection instrumentCreateFinishCS_;

    //==========================================================================
    // Settings the voice pool and the voices read. Written off the audio
    // thread only while audio processing is suspended, except where a line
    // says otherwise.

    int32_t outputChannels = 2;
    bool diskStreaming = true;
    /** Frames per half buffer of a streaming voice (the "BufSize" setting). */
    int32_t bufSize = 8192;
    int32_t maxVoices = 64;
    std::string currentDbName = "unnamed";
    std::atomic<int32_t> activeVoiceCount { 0 };
    /** Megabytes of streaming voice buffers. */
    std::atomic<float> voiceMemory { 0.0f };
    float engineRate = 44100.0f;
    std::atomic<ZnSample*> lastMainSample { nullptr };
    int32_t numComs = 0;
    /** Written by the parameter dispatch on any thread; read per frame. */
    std::atomic<float> pitchBendRatio { 1.0f };
    std::atomic<int32_t> masterTune { 440 };
    /** Gain by velocity 0..127; entries are single floats rewritten whole. */
    std::array<std::atomic<float>, 128> velocityGain;
    std::vector<int32_t> layerThresholds;
    std::atomic<int32_t> roundRobinMode { 0 };
    ZnConfigurator* configurator = nullptr;
    ZnPluginExtAPI* extApi = nullptr;
    /** The streaming registry whose thread serves this instrument's voices;
        the process-wide one unless a test gives its own. */
    ZnDSHelper* dsHelper = nullptr;
    /** Forces offline behaviour without a processor (tools, tests). */
    std::atomic<bool> renderingOffline { false };
};
