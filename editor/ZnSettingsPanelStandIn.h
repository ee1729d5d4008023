#pragma once

#include "editor/ZnStandInPanel.h"

/** The settings window's content until the settings pages exist: 620 x 605,
    put on the desktop as a window of its own by the editor. Its close
    button (drawn at the top right, and the native one when the window has
    one) hides it and sends a change message; the editor then destroys it.
    Message thread only. */
class ZnSettingsPanelStandIn : public ZnStandInPanel, public juce::ChangeBroadcaster
{
public:
    static constexpr int width = 620;
    static constexpr int height = 605;

    ZnSettingsPanelStandIn();
    ~ZnSettingsPanelStandIn() override;

    void resized() override;
    void userTriedToCloseWindow() override;

    /** What the close button does: hides the window and tells the listeners. */
    void closeRequested();

    /** The close button (a drawn cross, 20 x 20, at the top right). */
    juce::ShapeButton closeButton { "close", juce::Colour (0xff777777), juce::Colour (0xff333333),
                                    juce::Colour (0xff000000) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSettingsPanelStandIn)
};
