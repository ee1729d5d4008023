/*
 * Builds a transparent component whose tooltip names the part it holds a place for.
 */
#include "editor/ZnEmptySlot.h"

ZnEmptySlot::ZnEmptySlot (const juce::String& what)
{
    setOpaque (false);
    setTooltip (tooltipFor (what));
}

juce::String ZnEmptySlot::tooltipFor (const juce::String& what)
{
    return "The " + what + " goes here in a later version.";
}
