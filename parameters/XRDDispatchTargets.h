#pragma once

#include "foundation/ZnCtrlMsg.h"

/** What the parameter dispatch needs of the plug-in controller: its
    control-message queue and its GUI update flags. The processor hands the
    list an object that implements it (its controller); while the list has
    none, messages and flags are dropped.

    Both calls may come from any thread the dispatch runs on (message thread,
    host threads, the audio thread). On one of the instance's audio threads
    (XRDAudioThreads) neither may block, lock or allocate; on other threads
    they must not block for longer than a queue append. */
class XRDDispatchTargets
{
public:
    virtual ~XRDDispatchTargets() = default;

    /** Appends a copy of message at the back of a control-message queue,
        which the audio thread drains at the end of its next block (of the
        current block when called during one, on the audio thread). */
    virtual void queueCtrlMsg (const ZnCtrlMsg& message) = 0;

    /** Raises GUI update flag index (0..23) when an editor is open; does
        nothing otherwise. */
    virtual void raiseGuiFlag (int index) = 0;
};
