#pragma once

#include "foundation/ZnCtrlMsg.h"

#include <vector>

/** The editor as the controller's timer sees it: the view work for each
    GUI update flag. Message thread only. */
class ZnGuiUpdateTarget
{
public:
    virtual ~ZnGuiUpdateTarget() = default;

    /** Runs the views' action for `flag` (already cleared). soundingNotes
        holds the bodies of the notes sounding now (fretboard marks). */
    virtual void guiFlagRaised (int flag, const std::vector<ZnCtrlExt>& soundingNotes) = 0;
};
