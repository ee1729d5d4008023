/*
 * Runs when the interval has passed: an action code of 0 or more wins over the stored message, and
 * the message over the raw MIDI event.
 */
#include "engine/ZnCtrlMsgDelay.h"

#include "engine/ZnInstrument.h"
#include "engine/ZnControlModule.h"

bool ZnCtrlMsgDelay::onHit()
{
    auto* module = instrument->controlModule;
    if (actionCode >= 0)
    {
        module->delayedAction();
        return true;
    }

    if (sendsMessage)
    {
        if (! message.preProcessed)
            module->processCtrlMsg (message);
        instrument->deliver (message);
        return true;
    }

    ZnCtrlMsg fresh;
    module->processMidi (event, fresh);
    instrument->deliver (fresh);
    return true;
}
