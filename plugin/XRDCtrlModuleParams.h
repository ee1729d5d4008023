#pragma once

#include <atomic>
#include <cstdint>

class ZnControlModule;

/** What the articulation control module reads and writes in the parameter
    list: parameter values by id, the shared articulation state, the MIDI
    controller map and the beat timing that arms its clocks.

    The articulation fields are atomics: the audio thread writes them, the
    editor and the state save read them, the state restore writes the
    articulation. Parameter ids are those of the parameter table. */
class XRDCtrlModuleParams
{
public:
    static constexpr int numControllerSlots = 132;
    static constexpr int numParameters = 354;

    XRDCtrlModuleParams()
    {
        for (auto& slot : controllerMap)
            slot.store (-1);
    }

    virtual ~XRDCtrlModuleParams() = default;

    /** Current natural value of parameter `id` (0..353); no side effect. */
    virtual float getParameter (int id) const = 0;

    /** Natural value of parameter `id` for a normalised 0..1 value. */
    virtual float convertFromNormValue (int id, float normalised) const = 0;

    /** Sets "M-Capo" to 0, updating and notifying its host parameter when it
        differed (message thread, module construction). */
    virtual void resetCapo() = 0;

    std::atomic<int32_t> currentArticulation { 83 };
    std::atomic<int32_t> playingPosition { 0 };
    std::atomic<int32_t> forcedString { -1 };
    std::atomic<bool> positionSelectArmed { false };
    std::atomic<bool> midiGuitarMode { false };
    std::atomic<int32_t> midiOutChannels[4] { 0, 1, 2, 3 };

    /** Slot 0 note-on velocity, 1 note-off velocity, 2 channel pressure,
        3 pitch bend, 4 + n controller n; a parameter id or -1. */
    std::atomic<int32_t> controllerMap[numControllerSlots] {};
    /** Parameter waiting for the next controller event, -1 none. */
    std::atomic<int32_t> learnTarget { -1 };

    /** Beat timing (written by the processor per block, audio thread). */
    double beatsPerMs = 0.002;
    double beatsPerSample = 2.0 / 44100.0;
    bool hostPlaying = false;
    double lastPpqPosition = 0.0;

    /** Set by the control module's constructor. */
    ZnControlModule* controlModule = nullptr;
};
