/*
 * Wraps the riff browser in a resizable window and refreshes it at each refreshAndShow(). The body
 * is held here and only lent to the window as content, so it is detached before it is deleted.
 */
#include "ui/ZnRiffLoadWindowV1.h"

#include "presets/ZnPresetManager.h"
#include "ui/ZnLookAndFeelV2.h"

#include <algorithm>

ZnRiffLoadWindowV1::ZnRiffLoadWindowV1 (XRDParameterList* list, ZnPresetManager& manager)
    : ZnWindowWhite ("presetWindow", true, true)
{
    body = std::make_unique<RiffPresetContent> (this, list, manager);
    setContentNonOwned (body.get(), true);
    setAlwaysOnTop (true);
    int maxW = 4096, maxH = 4096;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        // The limits never drop below the minimum size, even on a smaller display.
        maxW = std::max (minWidth, display->totalArea.getWidth());
        maxH = std::max (minHeight, display->totalArea.getHeight());
    }
    setResizeLimits (minWidth, minHeight, maxW, maxH);
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
}

ZnRiffLoadWindowV1::~ZnRiffLoadWindowV1()
{
    clearContentComponent();
    body.reset();
    setLookAndFeel (nullptr);
}

void ZnRiffLoadWindowV1::refreshAndShow (bool onTop)
{
    // The rescan comes before the filtering, which then sees the current files.
    body->manager.refreshContent();
    body->doFiltering();
    body->tree.update (false);
    showCentred (onTop);
}
