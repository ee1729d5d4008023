#pragma once

#include "engine/ZnCtrlMsg.h"

#include <juce_core/juce_core.h>

class ZnClock;
class ZnControlModule;

/** What the articulation control module and the engine clocks use of the
    engine root: the clock list and the two delivery steps of every message
    (MIDI out, then the voices). Audio thread unless a line says otherwise.

    The render loop, voices and sample lookup are built on this by the engine
    root itself; this header holds only the operations the control module and
    the clocks call. */
class ZnInstrument
{
public:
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

    /** Delivers a shaped message: MIDI out first, then the voices. */
    void deliver (ZnCtrlMsg& message)
    {
        convertMessageToMidi (message);
        configVoices (message);
    }

    /** The module that shapes messages of the clocks; set once by the module. */
    ZnControlModule* controlModule = nullptr;

    /** Sample layer boundaries; the parameter list appends its defaults when
        it is built. Message thread while the processor is built. */
    juce::Array<int> layerList_;

    /** Held by a standalone build around every parameter change. */
    static juce::CriticalSection instrumentCreateFinishCS_;
};
