#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The place of an effect view drawn by ordinary painting whose controls are
    not built yet: its composed background and a tooltip that names it.
    Message thread only. */
class ZnFXPlainViewStandIn : public juce::Component, public juce::SettableTooltipClient
{
public:
    ZnFXPlainViewStandIn (const juce::String& viewName, juce::Image background);
    ~ZnFXPlainViewStandIn() override = default;

    void paint (juce::Graphics&) override;

    juce::Image background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnFXPlainViewStandIn)
};
