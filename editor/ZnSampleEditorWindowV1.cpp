/*
 * Runs the closing of the sample editor's windows, either by the user, with a question if edits
 * are unsaved, or by force before samples are freed. Both ways set closed and send the change
 * message, and closed then blocks every later close or answer. A process-wide list, guarded by a
 * mutex, lets the static hook reach the open windows from another thread.
 */
#include "editor/ZnSampleEditorWindowV1.h"

#include "engine/ZnSamplePool.h"
#include "foundation/ZnDialogService.h"
#include "parameters/LocalParameters.h"
#include "ui/ZnAlertWindowComponentWhite.h"

#include <algorithm>
#include <mutex>

namespace
{
/** The open windows of the process. Changed on the message thread, read
    under the lock from whichever thread frees a database. */
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold registryLock() while they use the list. It does not own the windows.
std::vector<ZnSampleEditorWindowV1*>& registry()
{
    static std::vector<ZnSampleEditorWindowV1*> windows;
    return windows;
}
} // namespace

ZnSampleEditorWindowV1::ZnSampleEditorWindowV1 (XRDParameterList& list, ZnInstrument& instrument)
    : ZnWindowWhite ("Edit", true, true), paramList (list), editor (this, &list, &instrument)
{
    setContentNonOwned (&editor, true);
    // Each window installs the same static function, so doing it again changes nothing.
    ZnSamplePool::setBeforeFreeHook (&ZnSampleEditorWindowV1::closeAllWithoutQuestion);
    const std::lock_guard<std::mutex> guard (registryLock());
    registry().push_back (this);
}

ZnSampleEditorWindowV1::~ZnSampleEditorWindowV1()
{
    {
        // The inner block gives the lock back before the content is detached.
        const std::lock_guard<std::mutex> guard (registryLock());
        std::erase (registry(), this);
    }
    clearContentComponent();
}

int ZnSampleEditorWindowV1::openWindowCount()
{
    const std::lock_guard<std::mutex> guard (registryLock());
    return (int) registry().size();
}

void ZnSampleEditorWindowV1::closeAllWithoutQuestion()
{
    const auto closeAll = []
    {
        // The list is copied and the lock released before any window is closed: the mutex is not
        // recursive, and a window's destructor takes it too.
        std::vector<ZnSampleEditorWindowV1*> windows;
        {
            const std::lock_guard<std::mutex> guard (registryLock());
            windows = registry();
        }
        for (auto* window : windows)
            window->closeWithoutQuestion();
    };

    // With no window open, the wait for the message thread below is spared.
    if (openWindowCount() == 0)
        return;
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        return closeAll();
    // Blocks until the message thread yields, so the caller must not hold a lock that thread is
    // waiting for.
    const juce::MessageManagerLock lock;
    closeAll();
}

// The samples are given up before this returns, while the change message reaches its listeners
// later. A question still on screen stays unanswered, as answered() stops at closed.
void ZnSampleEditorWindowV1::closeWithoutQuestion()
{
    if (closed)
        return;
    closed = true;
    asking = false;
    editor.releaseSamples();
    setVisible (false);
    sendChangeMessage();
}

void ZnSampleEditorWindowV1::closeButtonPressed()
{
    if (closed)
        return;
    if (paramList.sampleEditsSaved_)
    {
        closed = true;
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
    ZnDialogService::get().showMessageBox (box, [safe = juce::Component::SafePointer<ZnSampleEditorWindowV1> (this)] (int result)
                                           {
                                               if (safe != nullptr)
                                                   safe->answered (result);
                                           });
}

void ZnSampleEditorWindowV1::answered (int result)
{
    if (closed)
        return;
    asking = false;
    if (result != 1)
        return;
    // The flag stays set after the window is gone, until the next edit clears it.
    paramList.sampleEditsSaved_ = true;
    closed = true;
    sendChangeMessage();
}
