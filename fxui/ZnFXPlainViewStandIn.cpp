/*
 * Paints the given background unscaled from the top left corner, or plain black when that image is
 * invalid.
 */
#include "fxui/ZnFXPlainViewStandIn.h"

ZnFXPlainViewStandIn::ZnFXPlainViewStandIn (const juce::String& viewName, juce::Image backgroundIn)
    : background (std::move (backgroundIn))
{
    setName (viewName);
    setOpaque (true);
    setTooltip (viewName + ": controls are not built yet");
}

void ZnFXPlainViewStandIn::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    else
        g.fillAll (juce::Colours::black);
}
