#pragma once

#include "editor/ZnSampleEditor.h"
#include "ui/ZnWindowWhite.h"

class XRDParameterList;
class ZnInstrument;

/** The sample editor's window ("Edit"): a white window whose content is
    its ZnSampleEditor member (not owned through the content mechanism).

    Closing (its close button, or the plug-in editor's Editor button)
    follows the parameter list's sample-edits-saved flag: when it is set the
    window sends its change message, on which its owner destroys it. When it
    is clear the window asks, through the dialog service, "EditUnsavedWarning"
    ("Yes"/"No") and returns at once; "Yes" sets the flag and sends the
    change message, "No" keeps everything. An answer arriving after the
    window is gone or closed does nothing; a second close while asking asks
    nothing more.

    Every open window of the process is listed: before the sample pool
    frees a database, closeAllWithoutQuestion() empties every window's rows
    and closes it without the question. Message thread only, except
    closeAllWithoutQuestion (any thread but the audio thread). */
class ZnSampleEditorWindowV1 : public ZnWindowWhite, public juce::ChangeBroadcaster
{
public:
    /** list and instrument must outlive the window. */
    ZnSampleEditorWindowV1 (XRDParameterList& list, ZnInstrument& instrument);
    ~ZnSampleEditorWindowV1() override;

    void closeButtonPressed() override;

    /** Forgets the samples, hides the window and sends the change message;
        the saved flag keeps its value. Idempotent. */
    void closeWithoutQuestion();

    /** True while the unsaved-edits question is open. */
    bool isAsking() const noexcept { return asking; }
    /** True once the window has given up its samples and asked to go. */
    bool isClosed() const noexcept { return closed; }

    /** Closes every open window of the process without the question,
        synchronously with the message thread (from another thread while
        holding the message manager's lock). Installed as the sample pool's
        hook before it frees a database. */
    static void closeAllWithoutQuestion();
    /** How many windows are open in the process. */
    static int openWindowCount();

    XRDParameterList& paramList;
    ZnSampleEditor editor;

private:
    void answered (int result);

    bool asking = false;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSampleEditorWindowV1)
};
