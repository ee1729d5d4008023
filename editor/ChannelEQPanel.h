#pragma once

#include "editor/ChannelEQContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZnPluginExtAPI;
class XRDParameterList;

/** The top-level window of one channel equaliser ("ChannelEQ"), opened from
    the main page. Its content is the equaliser's panel; closing it (the
    content's close button) hides the window and sends the action message
    "eqClose" followed by the channel index, on which the owner destroys it
    later. Size: the background picture's, 2 pixels more each way while
    OpenGL drawing is on (setting "GLEnabled" not "false"), when a 100 ms
    timer switches the content's OpenGL drawing on once.
    Message thread only; owned by the main page, which listens to its action
    messages. */
class ChannelEQPanel : public juce::DocumentWindow, public juce::Timer, public juce::ActionBroadcaster
{
public:
    /** channel 0 ("MS") or 1 ("DI"); api and list are not owned and must
        outlive the window. */
    ChannelEQPanel (ZnPluginExtAPI* api, XRDParameterList* list, int channel, const juce::String& name);
    ~ChannelEQPanel() override;

    /** Leaves any modal state, hides the window and sends "eqClose" + channel. */
    void closeButtonPressed() override;
    /** Stops itself and switches the content's OpenGL drawing on. */
    void timerCallback() override;

    const int channel;
    const bool openGLEnabled;
    ChannelEQContent content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelEQPanel)
};
