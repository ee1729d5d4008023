/*
 * Leads the drawn cross and the native close button to closeRequested(), which hides the panel and
 * tells its listeners but deletes nothing.
 */
#include "editor/ZnSettingsPanelStandIn.h"

ZnSettingsPanelStandIn::ZnSettingsPanelStandIn() : ZnStandInPanel ("settings window", width, height)
{
    // Drawn in a unit square; the button scales it to its bounds.
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.15f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.15f);
    closeButton.setShape (cross, true, true, false);
    closeButton.onClick = [this] { closeRequested(); };
    addAndMakeVisible (closeButton);
    resized();   // the base took its size before the button existed
}

ZnSettingsPanelStandIn::~ZnSettingsPanelStandIn() = default;

void ZnSettingsPanelStandIn::resized()
{
    // At a width of 620 the button spans 590 to 610.
    closeButton.setBounds (getWidth() - 30, 10, 20, 20);
}

void ZnSettingsPanelStandIn::userTriedToCloseWindow()
{
    closeRequested();
}

void ZnSettingsPanelStandIn::closeRequested()
{
    setVisible (false);
    sendChangeMessage();
}
