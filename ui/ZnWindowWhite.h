#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The white top-level window: transparent, borderless, resizable from its
    bottom and right edges (11 pixels), content covering the whole window,
    maximise and close buttons placed by the white look. Closing hides the
    window (ending a modal state with 0); its owner deletes it. Message
    thread only. */
class ZnWindowWhite : public juce::DocumentWindow
{
public:
    /** The two flags are accepted and not used. */
    ZnWindowWhite (const juce::String& name, bool, bool);
    ~ZnWindowWhite() override = default;

    juce::BorderSize<int> getBorderThickness() override { return { 0, 0, 11, 11 }; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }
    void closeButtonPressed() override;

    /** Shows the window centred on the main display's user area, in front,
        always on top when onTop. A hidden window goes on the desktop afresh,
        so that it opens above the windows shown since (mapping an old window
        keeps its old place in the stack where no window manager raises it). */
    void showCentred (bool onTop);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnWindowWhite)
};
