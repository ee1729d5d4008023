#pragma once

#include "fxui/ZnChannelEQUIV1.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZnPluginExtAPI;
class XRDParameterList;

/** The top-level window of one channel equaliser ("ChannelEQ"), opened from
    the main page. Its content is the equaliser's view; closing it (the
    content's close button) hides the window and sends the action message
    "eqClose" followed by the channel index, on which the owner destroys it
    later. Size: the background picture's (1087 x 297), with OpenGL drawing
    allowed (setting "GLEnabled" not "false") 2 pixels more each way inside
    a grey frame, and a 100 ms timer then switches the content's OpenGL
    drawing on once. Moving it tells the content whether its top-left
    corner still lies on a display.
    Message thread only; owned by the main page, which listens to its action
    messages. Destroying it detaches the content's context first. */
class ChannelEQPanel : public juce::DocumentWindow, public juce::Timer, public juce::ActionBroadcaster
{
public:
    /** channel 0 ("MS") or 1 ("DI"); api and list (with its effects rack)
        are not owned and must outlive the window. */
    ChannelEQPanel (ZnPluginExtAPI* api, XRDParameterList* list, int channel, const juce::String& name);
    ~ChannelEQPanel() override;

    /** Leaves any modal state, hides the window and sends "eqClose" + channel. */
    void closeButtonPressed() override;
    /** Stops itself and switches the content's OpenGL drawing on. */
    void timerCallback() override;
    /** The grey frame while OpenGL drawing is allowed. */
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }

    const int channel;
    const bool openGLEnabled;
    ZnChannelEQUIV1 content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelEQPanel)
};
