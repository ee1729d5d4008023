#pragma once

#include "editor/ZnStandInPanel.h"
#include "ui/ZnWindowWhite.h"

class XRDParameterList;

/** The sample-editor window ("Edit") until the sample editor exists: a white
    window whose content is a 916 x 792 stand-in panel (not owned by the
    window base: it is a member).

    Closing (its close button, or the editor's Editor button) follows the
    sample-edits-saved flag of the parameter list: when it is set the flag
    stays set and the window sends its change message, on which the editor
    destroys it. When it is clear the window asks, through the dialog
    service, whether to close with unsaved edits ("Yes"/"No") and returns at
    once, the question still open; "Yes" sets the flag and sends the change
    message, "No" keeps everything. An answer that arrives after the window
    is gone does nothing. While a question is open a second close asks
    nothing more. Message thread only. */
class ZnSampleEditorWindowStandIn : public ZnWindowWhite, public juce::ChangeBroadcaster
{
public:
    static constexpr int contentWidth = 916;
    static constexpr int contentHeight = 792;

    /** list must outlive the window. */
    explicit ZnSampleEditorWindowStandIn (XRDParameterList& list);
    ~ZnSampleEditorWindowStandIn() override;

    void closeButtonPressed() override;

    /** True while the unsaved-edits question is open. */
    bool isAsking() const noexcept { return asking; }

    XRDParameterList& paramList;
    ZnStandInPanel content { "sample editor", contentWidth, contentHeight };

private:
    void answered (int result);

    bool asking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSampleEditorWindowStandIn)
};
