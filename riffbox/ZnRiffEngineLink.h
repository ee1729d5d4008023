#pragma once

#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"

class ZnClock;

/** What the riff player needs of its neighbours: the control module, the
    instrument (MIDI out, voices, clock list), the processor interface and the
    plug-in controller. The control module implements it for its riffbox;
    tests implement it with a recorder.

    Unless stated otherwise every call comes from the holder of the
    instrument's clock gate (the audio thread in its block, inside the clock
    walk) and must be real-time safe. */
class ZnRiffEngineLink
{
public:
    virtual ~ZnRiffEngineLink() = default;

    /** Control module: shapes an engine message in place. */
    virtual void processCtrlMsg (ZnCtrlMsg& message) = 0;
    /** Control module: turns a MIDI event into an engine message. */
    virtual void processMidi (ZnMidiEvent& event, ZnCtrlMsg& message) = 0;
    /** Instrument: copies note-ons and note-offs to MIDI out. */
    virtual void convertMessageToMidi (ZnCtrlMsg& message) = 0;
    /** Audio module: starts, releases or marks voices. */
    virtual void configVoices (ZnCtrlMsg& message) = 0;

    /** Instrument clock list: append an armed clock (ticked from the next
        frame on) / take a clock out, calling its turnOff; a clock not in the
        list is ignored. At once for the holder of the clock gate; from any
        other thread handed over to the next block. */
    virtual void addClock (ZnClock* clock) = 0;
    virtual void removeClock (ZnClock* clock) = 0;

    /** Processor: sets a parameter from the audio side. */
    virtual void setParameterFromAudio (int id, float value) = 0;

    /** Controller: raises a GUI update flag when an editor is open. */
    virtual void raiseGuiUpdateFlag (int flag) = 0;

    /** Controller queues, called from the message thread: hand a message or
        event to the audio thread, which delivers it at the end of its next
        block exactly like the riff player's own. Never blocks for long. */
    virtual void postCtrlMsgToAudio (const ZnCtrlMsg& message) = 0;
    virtual void postMidiEventToAudio (const ZnMidiEvent& event) = 0;

    /** The road of an engine message: processCtrlMsg (unless the message is
        already shaped), then MIDI out, then the voices. */
    void deliverCtrlMsg (ZnCtrlMsg& message)
    {
        if (! message.preProcessed)
            processCtrlMsg (message);
        convertMessageToMidi (message);
        configVoices (message);
    }

    /** The road of a MIDI event, with a fresh engine message. */
    void deliverMidi (ZnMidiEvent& event)
    {
        ZnCtrlMsg message;
        processMidi (event, message);
        convertMessageToMidi (message);
        configVoices (message);
    }
};
