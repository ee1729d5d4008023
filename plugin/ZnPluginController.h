#pragma once

#include "engine/ZnCtrlMsg.h"

/** The audio-to-editor side of the plug-in controller as the control module
    sees it. Both calls are made on the audio thread and never block for
    longer than a queue append. */
class ZnPluginController
{
public:
    /** GUI update flag indices raised by the control module. */
    enum GuiFlag
    {
        diceKeyChanged = 8,
        fretboardNotesChanged = 14,
        articulationChanged = 15,
        playingPositionChanged = 16,
        forcedStringChanged = 17,
        positionSelectChanged = 18
    };

    virtual ~ZnPluginController() = default;

    /** Queues a copy of a note message for the fretboard. */
    virtual void notifyUiNoteUpdate (const ZnCtrlMsg& message) = 0;

    /** Raises GUI update flag `index` (the controller ignores it while no
        editor exists). */
    virtual void raiseGuiFlag (int index) = 0;
};
