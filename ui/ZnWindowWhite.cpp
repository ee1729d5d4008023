/*
 * Sets up a see-through window that can be closed and shown again, since closing merely hides it.
 */
#include "ui/ZnWindowWhite.h"

#include "ui/ZnLookAndFeelV2.h"

ZnWindowWhite::ZnWindowWhite (const juce::String& name, bool, bool)
    : juce::DocumentWindow (name, juce::Colour (0x00ffffff),
                            juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, true)
{
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    setResizable (true, false);
    setOpaque (false);
    setDropShadowEnabled (false);
}

void ZnWindowWhite::closeButtonPressed()
{
    // True just for the foremost modal component, so a window behind another modal one is hidden
    // without ending its modal state.
    if (isCurrentlyModal (true))
        exitModalState (0);
    setVisible (false);
}

void ZnWindowWhite::showCentred (bool onTop)
{
    if (! isVisible() && isOnDesktop())
        removeFromDesktop();
    setAlwaysOnTop (onTop);
    if (! isOnDesktop())
        addToDesktop();
    // Placed before it becomes visible, so it does not jump; without a primary display it keeps
    // its position.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    toFront (true);
}
