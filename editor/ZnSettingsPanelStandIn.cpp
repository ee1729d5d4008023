#include "editor/ZnSettingsPanelStandIn.h"

ZnSettingsPanelStandIn::ZnSettingsPanelStandIn() : ZnStandInPanel ("settings pages", width, height)
{
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.15f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.15f);
    closeButton.setShape (cross, true, true, false);
    closeButton.onClick = [this] { closeRequested(); };
    addAndMakeVisible (closeButton);
}

ZnSettingsPanelStandIn::~ZnSettingsPanelStandIn() = default;

void ZnSettingsPanelStandIn::resized()
{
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
