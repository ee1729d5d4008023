#pragma once

#include <array>
#include <atomic>
#include <vector>

class ZnInstrument;
class ZnParameterList;
class ZnParamFloat;
class ZnParamBool;
class ZnVoice;

/** Connects the modulation parameters to the voices' modulators: keeps the
    voices it drives, arms a voice's modulator with the current values,
    switches modulation on and off with the wheel and passes changes of the
    wheel, rate and depths to the voices it drives.

    One per parameter list. The parameter dispatch raises the four change
    flags from any thread; everything else runs on the audio thread
    (applyChanges once per chunk, onVoicePrepared at a voice start,
    removeVoice at a voice end) and allocates nothing. */
class ZnModControl
{
public:
    enum Slot
    {
        pitchRange = 0,   // "S-Mod Pitch Range", cents
        volumeRange,      // "S-Mod Volume Range", dB
        modTime,          // "S-Mod Time", ms per cycle
        startTime,        // "S-Mod Start Time", ms
        attackTime,       // "S-Mod Attack Time", ms
        holdTime,         // "S-Mod Hold Time", ms
        decayTime,        // "S-Mod Decay Time", ms
        sustain,          // "S-Mod Sustain", percent
        wheelSlot         // "M-Vibrato", 0..1
    };

    ZnModControl (ZnInstrument* instrument, ZnParameterList* list);

    /** Copies the current parameter values into the voice's modulator and
        arms it when it is not armed. */
    void turnOn (ZnVoice* voice) noexcept;

    /** A voice is starting: lists and arms it when it follows modulation and
        modulation is on. */
    void onVoicePrepared (ZnVoice* voice, bool followsModulation) noexcept;

    /** Applies the pending changes (wheel, time, volume, pitch), each flag
        read and cleared in one exchange. Start of every chunk. */
    void applyChanges() noexcept;

    /** A voice ended: disarms its modulator and unlists it. */
    void removeVoice (ZnVoice* voice) noexcept;

    std::vector<ZnVoice*> modulatedVoices;
    bool modulationOn = false;
    std::array<ZnParamFloat*, 10> params {};
    ZnParamBool* autoModParam = nullptr;
    ZnInstrument* instrument;
    ZnParameterList* parameterList;
    std::atomic<bool> vibratoChanged { false };
    std::atomic<bool> timeChanged { false };
    std::atomic<bool> volumeChanged { false };
    std::atomic<bool> pitchChanged { false };

private:
    float value (Slot slot, float fallback) const noexcept;
};
