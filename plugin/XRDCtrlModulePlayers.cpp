/*
 * Turns each call the riff player and the tab player make on their engine link into one call on
 * the control module, the instrument, the plugin API or the plugin controller. The forwards keep
 * no state of their own, so a call takes effect in its target before the player gets control back.
 * The module and the instrument are references and are used unchecked; the other two are pointers
 * tested at each call.
 */
#include "plugin/XRDCtrlModulePlayers.h"

#include "engine/ZnInstrument.h"
#include "plugin/LocalCtrlModule.h"
#include "engine/ZnControlModule.h"
#include "plugin/ZnPluginController.h"
#include "engine/ZnPluginExtAPI.h"

// Members are built in declaration order, so the four targets are set before riffPlayer receives
// this object as its link, and riffPlayer exists before tabPlayer takes its address.
XRDCtrlModulePlayers::XRDCtrlModulePlayers (ZnControlModule& controlModule, ZnInstrument& inst,
                                            ZnParameterList& parameters, ZnPluginExtAPI* api,
                                            ZnPluginController* ctrl)
    : module (controlModule),
      instrument (inst),
      extApi (api),
      controller (ctrl),
      riffPlayer (*this, XRDLocalCtrlModule::openNotes),
      tabPlayer (*this, parameters, &riffPlayer)
{
}

XRDCtrlModulePlayers::~XRDCtrlModulePlayers()
{
    // Out of the clock list (turnOff included) before either player dies.
    instrument.removeClock (&tabPlayer);
    // The body runs ahead of the member destructors, so both players are still whole here.
    instrument.removeClock (&riffPlayer);
}

void XRDCtrlModulePlayers::processCtrlMsg (ZnCtrlMsg& message) { module.processCtrlMsg (message); }

void XRDCtrlModulePlayers::processMidi (ZnMidiEvent& event, ZnCtrlMsg& message)
{
    module.processMidi (event, message);
}

void XRDCtrlModulePlayers::convertMessageToMidi (ZnCtrlMsg& message) { instrument.convertMessageToMidi (message); }

void XRDCtrlModulePlayers::configVoices (ZnCtrlMsg& message) { instrument.configVoices (message); }

void XRDCtrlModulePlayers::addClock (ZnClock* clock) { instrument.addClock (clock); }

void XRDCtrlModulePlayers::removeClock (ZnClock* clock) { instrument.removeClock (clock); }

void XRDCtrlModulePlayers::setParameterFromAudio (int id, float value)
{
    if (extApi != nullptr)
        extApi->setParameterFromAudio (id, value);
}

void XRDCtrlModulePlayers::raiseGuiUpdateFlag (int flag)
{
    if (controller != nullptr)
        controller->raiseGuiFlag (flag);
}

void XRDCtrlModulePlayers::postCtrlMsgToAudio (const ZnCtrlMsg& message)
{
    if (controller != nullptr)
        controller->postCtrlMsg (message);
}

void XRDCtrlModulePlayers::postMidiEventToAudio (const ZnMidiEvent& event)
{
    if (controller != nullptr)
        controller->postMidiEvent (event);
}

ZnClockGate& XRDCtrlModulePlayers::clockGate() { return instrument.clockGate; }
