/*
 * Steps a slide by one semitone or fret per clock hit, sending note messages through the control
 * module and then to the instrument. Each hit starts the new note before releasing the old one,
 * then schedules the next hit through stepCount.
 */
#include "engine/ZnSlideSmoother.h"

#include "engine/ZnInstrument.h"
#include "foundation/ZnMidiEvent.h"
#include "engine/ZnControlModule.h"

bool ZnSlideSmoother::onHit()
{
    auto* module = instrument->controlModule;
    if (slidePosition == slideTarget)
        slideVelocity = finalVelocity;

    const int32_t previous = upward ? slidePosition - 1 : slidePosition + 1;
    if (slideString != -1)
    {
        ZnCtrlMsg message;
        message.type = ZnCtrlMsg::noteOn;
        message.ext.velocity = slideVelocity;
        message.ext.string = slideString;
        message.ext.fret = slidePosition;
        module->processCtrlMsg (message);
        instrument->deliver (message);

        // stepCount is still zero on the first hit, when no earlier note of the slide exists to
        // release.
        if (stepCount > 0.0)
        {
            message.type = ZnCtrlMsg::noteOff;
            message.ext.fret = previous;
            if (! message.preProcessed)
                module->processCtrlMsg (message);
            instrument->deliver (message);
        }
    }
    else
    {
        ZnMidiEvent on;
        on.numBytes = 3;
        on.status = 0x90;
        on.data1 = uint8_t (slidePosition & 0xFF);
        on.data2 = uint8_t (slideVelocity & 0xFF);
        on.sampleOffset = -1;
        on.eventTag = -1;
        ZnCtrlMsg onMessage;
        module->processMidi (on, onMessage);
        instrument->deliver (onMessage);

        if (stepCount > 0.0)
        {
            ZnMidiEvent off = on;
            off.status = 0x80;
            off.data1 = uint8_t (previous & 0xFF);
            ZnCtrlMsg offMessage;
            module->processMidi (off, offMessage);
            instrument->deliver (offMessage);
        }
    }

    // The end is found by equality alone, so upward must point from slidePosition towards
    // slideTarget.
    if (slidePosition == slideTarget)
    {
        slideTarget = -1;
        return true;
    }

    slidePosition += upward ? 1 : -1;
    // Steps shorten until they drop below 20: 24 becomes 20, then 16, and stays there.
    if (stepLength >= 20)
        stepLength -= 4;
    // Counted in clock intervals: a stepLength of 56 adds 0.5.
    stepCount += (double) stepLength / 112.0;
    return false;
}
