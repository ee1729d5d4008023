/*
 * Forwards MIDI events and control messages to the plug-in controller; while the controller is
 * null, both are silently dropped.
 */
#include "editor/ZnRiffAudition.h"

#include "plugin/ZnPluginController.h"

void ZnControllerAudition::queueMidiEvent (const ZnMidiEvent& event)
{
    if (controller != nullptr)
        controller->postMidiEvent (event);
}

void ZnControllerAudition::queueCtrlMsg (const ZnCtrlMsg& message)
{
    if (controller != nullptr)
        controller->postCtrlMsg (message);
}
