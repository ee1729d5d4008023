#pragma once

#include "ui/FXClickButton.h"
#include "ui/FXLabel.h"
#include "ui/FXStateButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZnPluginExtAPI;
class XRDParameterList;

/** The content of a channel-equaliser window: its background, the channel
    name, the close button and the equaliser's on/off switch (parameter 193
    for channel 0, 250 for channel 1). The equaliser's curve and spectrum
    views are not part of it yet; its tooltip says so. Message thread only. */
class ChannelEQContent : public juce::Component, public juce::Button::Listener, public juce::SettableTooltipClient
{
public:
    ChannelEQContent (ZnPluginExtAPI* api, XRDParameterList* list, int channel, const juce::String& name);
    ~ChannelEQContent() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Switches the OpenGL-drawn views on; nothing to switch yet. */
    void enableOpenGL() {}

    /** Called by the close button; the window binds its closeButtonPressed. */
    std::function<void()> onClose;

    ZnPluginExtAPI* api;
    XRDParameterList* parameterList;
    juce::Image background;
    FXLabel nameLabel;
    FXClickButton closeButton;
    FXStateButton onOffButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelEQContent)
};
