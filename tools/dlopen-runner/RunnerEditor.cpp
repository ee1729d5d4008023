/*
 * Builds the controller and view step by step and takes them down again in close(). Each object
 * open() obtains goes straight into a member, so a failure part way can simply return its text and
 * leave the clean-up to close(). The waits for windows to appear or go are done by pumping the
 * frame, which lets the view's run loop work meanwhile. The settings step needs an open() that
 * succeeded, since it clicks in the window made there.
 */
#include "RunnerEditor.h"

#include <pluginterfaces/gui/iplugview.h>

using namespace Steinberg;

namespace
{
/** The editor's Settings button (27 x 27 at (201, 11)); a click goes to its middle. */
constexpr int settingsButtonX = 201 + 13, settingsButtonY = 11 + 13;
/** The settings window's title. */
constexpr const char* settingsTitle = "Settings";
/** Longest wait for a window to show or go, in milliseconds; generous for a
    sanitizer build on a loaded machine. */
constexpr int windowWaitMs = 20000;
/** How long the settings window stays open before the second click. */
constexpr int settingsShownMs = 300;
} // namespace

std::string RunnerEditor::open (IPluginFactory& factory, Vst::IComponent& component, FUnknown* hostContext)
{
    TUID controllerId {};
    if (component.getControllerClassId (controllerId) != kResultOk)
        return "the component names no edit controller";
    if (factory.createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr)
    {
        // Cleared in case the failed call left something here, which close() would otherwise
        // release.
        controller = nullptr;
        return "createInstance of the edit controller failed";
    }
    if (controller->initialize (hostContext) != kResultOk)
        return "edit controller initialize failed";
    // Set only after success, so close() does not terminate a controller whose initialize()
    // failed.
    initialised = true;

    // The results are judged by the pointers alone. If only one side is a connection point, that
    // one stays in its member for close() to release.
    component.queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));
    if (componentPoint == nullptr || controllerPoint == nullptr)
        return "the component or the controller is no connection point";
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    view = controller->createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        return "the controller made no editor view";
    if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return "the editor view cannot be embedded in an X window";

    ViewRect size {};
    // A view that gives no size, or an empty one, gets a window of 800 x 600.
    if (view->getSize (&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0)
        size = ViewRect (0, 0, 800, 600);
    window = screen.createHostWindow (size.getWidth(), size.getHeight());
    // Set before the view gets the frame, so a resize asked for during attached() already reaches
    // the window. The lambda holds this, which is why close() clears it.
    frame.onResize = [this] (int width, int height) { screen.resizeWindow (window, width, height); };
    view->setFrame (&frame);
    if (view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return "the editor view refused the window";
    // Being attached is not yet being visible: the view's window may need its events handled
    // first, so the run loop is pumped until the child shows.
    if (! frame.pumpUntil ([this] { return screen.showsChild (window); }, windowWaitMs))
        return "the editor did not show in its window";
    frame.pump (100);
    return {};
}

std::string RunnerEditor::openAndCloseSettings()
{
    if (! screen.click (window, settingsButtonX, settingsButtonY))
        return "the editor's window is gone";
    // The settings window is looked up by title because it is not a child known to this class; 0
    // means there is none with that title.
    if (! frame.pumpUntil ([this] { return screen.findWindow (settingsTitle) != 0; }, windowWaitMs))
        return "the Settings button opened no settings window";
    frame.pump (settingsShownMs);
    if (! screen.click (window, settingsButtonX, settingsButtonY))
        return "the editor's window is gone";
    if (! frame.pumpUntil ([this] { return screen.findWindow (settingsTitle) == 0; }, windowWaitMs))
        return "a second click on the Settings button left the settings window open";
    return {};
}

// Each part is tested before use and reset afterwards, so this works after a partly failed open()
// and a second call, as from the destructor, finds nothing to do.
void RunnerEditor::close()
{
    if (view != nullptr)
    {
        // The view must let go of the window while it still exists, so removed() comes before
        // destroyWindow().
        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }
    if (window != 0)
    {
        screen.destroyWindow (window);
        window = 0;
    }
    frame.onResize = nullptr;
    // open() connects the two only when both exist, so the same condition tells whether there is a
    // connection to undo. It has to be undone before either point is released.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        controllerPoint->disconnect (componentPoint);
        componentPoint->disconnect (controllerPoint);
    }
    for (auto** point : { &componentPoint, &controllerPoint })
        if (*point != nullptr)
        {
            (*point)->release();
            *point = nullptr;
        }
    if (controller != nullptr)
    {
        // terminate() needs a live object, so it comes before the release that may destroy it.
        if (initialised)
            controller->terminate();
        controller->release();
        controller = nullptr;
    }
    initialised = false;
}
