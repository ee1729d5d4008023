#pragma once

#include "riffbox/XRDRiffbox.h"
#include "tab/ZnTabEngineLink.h"
#include "tab/ZnTabPlayer.h"

class ZnControlModule;
class ZnInstrument;
class ZnParameterList;
class ZnPluginController;
class ZnPluginExtAPI;

/** The control module's riff player and tab player, and the one engine link
    both play through: the control module shapes their messages, the
    instrument sends MIDI out, drives the voices and holds the clock list,
    the processor takes parameter changes and the controller takes GUI flags
    and queued messages.

    Built and destroyed on the message thread (with the control module);
    the destructor takes both players out of the clock list first, so no
    clock walk can reach a destroyed player. The link calls follow the
    contracts of ZnRiffEngineLink and ZnTabEngineLink. */
class XRDCtrlModulePlayers : public ZnTabEngineLink
{
public:
    /** Every reference and pointer must outlive this object; extApi and
        controller may be null (their calls are then dropped). */
    XRDCtrlModulePlayers (ZnControlModule& module, ZnInstrument& instrument, ZnParameterList& parameters,
                          ZnPluginExtAPI* extApi, ZnPluginController* controller);
    ~XRDCtrlModulePlayers() override;

    // ZnRiffEngineLink / ZnTabEngineLink
    void processCtrlMsg (ZnCtrlMsg& message) override;
    void processMidi (ZnMidiEvent& event, ZnCtrlMsg& message) override;
    void convertMessageToMidi (ZnCtrlMsg& message) override;
    void configVoices (ZnCtrlMsg& message) override;
    void addClock (ZnClock* clock) override;
    void removeClock (ZnClock* clock) override;
    void setParameterFromAudio (int id, float value) override;
    void raiseGuiUpdateFlag (int flag) override;
    void postCtrlMsgToAudio (const ZnCtrlMsg& message) override;
    void postMidiEventToAudio (const ZnMidiEvent& event) override;
    ZnClockGate& clockGate() override;

private:
    ZnControlModule& module;
    ZnInstrument& instrument;
    ZnPluginExtAPI* extApi;
    ZnPluginController* controller;

public:
    /** Declared after the link's targets: built last, destroyed first. */
    XRDRiffbox riffPlayer;
    ZnTabPlayer tabPlayer;

    JUCE_DECLARE_NON_COPYABLE (XRDCtrlModulePlayers)
};
