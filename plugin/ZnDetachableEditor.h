#pragma once

/** An editor that may outlive its processor. Some hosts destroy the
    processor while its editor is still open: the processor's destructor
    then calls detachFromProcessor() first thing, while everything it owns is
    whole, and the host deletes the editor later. Message thread only. */
class ZnDetachableEditor
{
public:
    virtual ~ZnDetachableEditor() = default;

    /** Lets go of everything of the processor: its windows close, its pages,
        listeners, timers and fades go. Afterwards the editor reaches nothing
        of the processor, its destructor included. */
    virtual void detachFromProcessor() = 0;
};
