#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An empty, transparent place holder for a part of the editor that a later
    version fills (a page, the preset bar): it takes the part's bounds and
    says in its tooltip what will go there. It draws nothing and takes the
    clicks on its area, so the tooltip shows. Message thread only. */
class ZnEmptySlot : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** what: the name of the part shown in the tooltip, e.g. "riff editor page". */
    explicit ZnEmptySlot (const juce::String& what);
    ~ZnEmptySlot() override = default;

    /** The tooltip of a slot for what. */
    static juce::String tooltipFor (const juce::String& what);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnEmptySlot)
};
