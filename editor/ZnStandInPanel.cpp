/*
 * Fills its whole area with one colour and centres the caption on it, in at most three lines.
 */
#include "editor/ZnStandInPanel.h"

#include "editor/ZnEmptySlot.h"
#include "ui/ZnFontInfo.h"

ZnStandInPanel::ZnStandInPanel (const juce::String& what, int width, int height)
    : caption (ZnEmptySlot::tooltipFor (what))
{
    // Holds because paint() covers every pixel, which spares drawing what lies behind.
    setOpaque (true);
    setTooltip (caption);
    setSize (width, height);
}

void ZnStandInPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff4f4f4));
    g.setColour (juce::Colour (0xff555555));
    g.setFont (ZnFontInfo ("Helvetica", "Regular", 16.0f).getFont());
    g.drawFittedText (caption, getLocalBounds().reduced (40), juce::Justification::centred, 3);
}
