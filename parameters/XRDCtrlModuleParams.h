#pragma once

#include <atomic>
#include <cstdint>

class ZnControlModule;

/** What the articulation control module reads and writes in the parameter
    list: parameter values by id, the shared articulation state, the MIDI
    controller map and the beat timing that arms its clocks.

    The articulation fields live here, once; the controller map, the learn
    target and the timing live with the implementer (the product parameter
    list keeps them where the editor reads them) and are reached through the
    accessors below. The articulation fields are atomics: the audio thread
    writes them, the editor and the state save read them, the state restore
    writes the articulation. Parameter ids are those of the parameter table. */
class XRDCtrlModuleParams
{
public:
    static constexpr int numControllerSlots = 132;
    static constexpr int numParameters = 354;

    virtual ~XRDCtrlModuleParams() = default;

    /** Current natural value of parameter `id` (0..353); no side effect. */
    virtual float getParameter (int id) const = 0;

    /** Natural value of parameter `id` for a normalised 0..1 value. */
    virtual float convertFromNormValue (int id, float normalised) const = 0;

    /** Sets "M-Capo" to 0, updating and notifying its host parameter when it
        differed (message thread, module construction). */
    virtual void resetCapo() = 0;

    /** Controller map slot (0 note-on velocity, 1 note-off velocity, 2
        channel pressure, 3 pitch bend, 4 + n controller n): a parameter id
        or -1. `slot` must be in 0..numControllerSlots - 1. Any thread. */
    virtual std::atomic<int>& controllerSlot (int slot) noexcept = 0;

    /** Parameter waiting for the next controller event, -1 none. Any thread. */
    virtual std::atomic<int>& learnTargetSlot() noexcept = 0;

    /** Quarter notes per millisecond (audio thread). */
    virtual double clockBeatsPerMs() const noexcept = 0;

    /** Quarter notes per engine frame; running clocks keep this address and
        read it every frame, so it must stay valid for the implementer's
        lifetime. Written on the audio thread only. */
    virtual const double* clockBeatsPerSample() const noexcept = 0;

    /** The host position in quarter notes at the start of the current block
        while the host plays, else 0 (audio thread). */
    virtual double clockStartPosition() const noexcept = 0;

    std::atomic<int32_t> currentArticulation { 83 };
    std::atomic<int32_t> playingPosition { 0 };
    std::atomic<int32_t> forcedString { -1 };
    std::atomic<bool> positionSelectArmed { false };
    std::atomic<bool> midiGuitarMode { false };
    /** 0-based MIDI channel of each string, string 0 the lowest. Written on
        the message thread (settings read, the MIDI page) while the audio
        thread reads them for every note (string choice in MIDI guitar mode,
        MIDI out through the instrument's pointer): relaxed atomics, so a
        reader sees the old or the new value of each entry. Fixed size. */
    std::atomic<int32_t> midiOutChannels[4] { 0, 1, 2, 3 };

    /** Set by the control module's constructor. */
    ZnControlModule* controlModule = nullptr;
};
