/*
 * Closes the window at once or asks first, depending on the saved flag. The question is
 * asynchronous: closeButtonPressed() returns with asking set, and answered() takes the result
 * later. The window does not delete itself but leaves that to whoever hears its change message.
 */
#include "editor/ZnSampleEditorWindowStandIn.h"

#include "foundation/ZnDialogService.h"
#include "parameters/LocalParameters.h"
#include "ui/ZnAlertWindowComponentWhite.h"

ZnSampleEditorWindowStandIn::ZnSampleEditorWindowStandIn (XRDParameterList& list)
    : ZnWindowWhite ("Edit", true, true), paramList (list)
{
    setContentNonOwned (&content, true);
}

ZnSampleEditorWindowStandIn::~ZnSampleEditorWindowStandIn()
{
    // The content is a member and dies before the base class, so it is detached first.
    clearContentComponent();
}

void ZnSampleEditorWindowStandIn::closeButtonPressed()
{
    if (paramList.sampleEditsSaved_)
    {
        sendChangeMessage();
        return;
    }
    if (asking)
        return;

    asking = true;
    ZnDialogService::MessageBox box;
    box.iconType = juce::MessageBoxIconType::NoIcon;
    box.message = juce::translate ("EditUnsavedWarning");
    box.button1 = "Yes";
    box.button2 = "No";
    box.associatedComponent = &ZnAlertWindowComponentWhite::getDefault();
    ZnDialogService::get().showMessageBox (box, [safe = juce::Component::SafePointer<ZnSampleEditorWindowStandIn> (this)] (int result)
                                           {
                                               if (safe != nullptr)
                                                   safe->answered (result);
                                           });
}

void ZnSampleEditorWindowStandIn::answered (int result)
{
    asking = false;
    // Any result but 1 leaves the flag clear, so the next close asks again.
    if (result != 1)
        return;
    paramList.sampleEditsSaved_ = true;
    sendChangeMessage();
}
