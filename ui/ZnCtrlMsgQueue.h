#pragma once

#include "foundation/ZnCtrlMsg.h"

/** The editor-to-audio queue of engine messages as its producers see it
    (fretboard notes, transport and riff commands). The plug-in controller
    implements it: postCtrlMsg takes the queue's lock, appends a copy and
    releases the lock; the audio thread drains the queue at the end of its
    next block. Any thread except the audio thread. */
class ZnCtrlMsgQueue
{
public:
    virtual ~ZnCtrlMsgQueue() = default;
    virtual void postCtrlMsg (const ZnCtrlMsg& message) = 0;
};
