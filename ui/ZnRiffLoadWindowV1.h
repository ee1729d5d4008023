#pragma once

#include "ui/RiffPresetContent.h"
#include "ui/ZnWindowWhite.h"

#include <memory>

/** The riff browser window ("presetWindow"): a white window showing the
    riff browser (1220 x 420, at least 800 x 400). Closing only hides it. It
    sends a change message when a riff was chosen in the browser (the
    browser keeps the choice: body->takeChoice()).

    Message thread only. The riff page's file operations own it for their
    whole life; the window owns the body. It becomes a desktop window on its
    first opening. */
class ZnRiffLoadWindowV1 : public ZnWindowWhite, public juce::ChangeBroadcaster
{
public:
    static constexpr int minWidth = 800;
    static constexpr int minHeight = 400;

    ZnRiffLoadWindowV1 (XRDParameterList* list, ZnPresetManager& manager);
    ~ZnRiffLoadWindowV1() override;

    /** Rescans the library, refills the body, aims its tree at the current
        riff's folder, then shows the window centred on the main display, in
        front, always on top when onTop. */
    void refreshAndShow (bool onTop);

    std::unique_ptr<RiffPresetContent> body;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffLoadWindowV1)
};
