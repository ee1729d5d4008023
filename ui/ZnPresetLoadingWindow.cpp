/*
 * Builds the browser body that fits the manager's kind and shows it in a resizable window. The
 * window's content pointer does not own the body, which is why the destructor detaches it before
 * deleting it.
 */
#include "ui/ZnPresetLoadingWindow.h"

#include "presets/ZnPresetManager.h"
#include "ui/FXPresetContent.h"
#include "ui/GlobalPresetContent.h"
#include "ui/ZnLookAndFeelV2.h"

ZnPresetLoadingWindow::ZnPresetLoadingWindow (XRDParameterList* list, ZnPresetManager& manager)
    : ZnWindowWhite ("presetWindow", true, true)
{
    if (manager.kind == Global)
        body = std::make_unique<GlobalPresetContent> (this, list, manager);
    else
        body = std::make_unique<FXPresetContent> (this, list, manager.kind, manager);
    setContentNonOwned (body.get(), true);
    setAlwaysOnTop (true);
    int maxW = 4096, maxH = 4096;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        // Keeps the maximum from falling below the minimum: a display 800 pixels wide still gives
        // 1000.
        maxW = std::max (1000, display->totalArea.getWidth());
        maxH = std::max (400, display->totalArea.getHeight());
    }
    setResizeLimits (1000, 400, maxW, maxH);
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
}

ZnPresetLoadingWindow::~ZnPresetLoadingWindow()
{
    clearContentComponent();
    body.reset();
    setLookAndFeel (nullptr);
}

void ZnPresetLoadingWindow::refreshAndShow (bool onTop)
{
    // The library is rescanned first, so that the filtering works on the current content.
    body->manager.refreshContent();
    body->doFiltering();
    body->tree.update (false);
    showCentred (onTop);
}
