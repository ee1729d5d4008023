#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of a window that a later version fills: a plain white panel
    of the window's final size with a caption naming what will be there, and
    that text as its tooltip. The caption draws with an embedded face.
    Message thread only. */
class ZnStandInPanel : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** what: e.g. "settings pages"; the panel takes width x height. */
    ZnStandInPanel (const juce::String& what, int width, int height);
    ~ZnStandInPanel() override = default;

    void paint (juce::Graphics&) override;

    const juce::String caption;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnStandInPanel)
};
