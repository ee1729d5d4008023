#pragma once

#include "ui/PresetContent.h"
#include "ui/ZnWindowWhite.h"

#include <memory>

/** The preset browser window of one library: a white window showing the
    kind's browser body (global: 1320 x 420, effects: 820 x 420 widened to
    the 1000-pixel minimum). Closing only hides it. It sends a change
    message when the body loaded a preset from its table.

    Message thread only. The preset bar builds it at its first opening and
    owns it from then on; the window owns the body. It is a desktop window
    (hidden until shown) from its construction. */
class ZnPresetLoadingWindow : public ZnWindowWhite, public juce::ChangeBroadcaster
{
public:
    ZnPresetLoadingWindow (XRDParameterList* list, ZnPresetManager& manager);
    ~ZnPresetLoadingWindow() override;

    /** Rescans the library, refills the body, aims its tree at the current
        preset's folder, then shows the window centred on the main display,
        in front, always on top when onTop. */
    void refreshAndShow (bool onTop);

    std::unique_ptr<PresetContent> body;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnPresetLoadingWindow)
};
