/*
 * Wraps an equaliser view in a borderless window that stays on top. The OpenGL setting is read
 * once at construction and decides the window's size, the frame and whether the timer is started.
 * Closing only hides the window and announces it; the destructor does the teardown.
 */
#include "editor/ChannelEQPanel.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "parameters/LocalParameters.h"
#include "ui/ZnLookAndFeelV1.h"

namespace
{
bool readOpenGLSetting()
{
    const auto value = ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "GLEnabled").toString();
    return ! value.equalsIgnoreCase ("false");
}

ZnEQV1& channelEqualiser (XRDParameterList* list, int channel)
{
    auto* rack = list->fxModuleSlot();
    return channel == 1 ? rack->channelEQ2 : rack->channelEQ1;
}

juce::Array<juce::Rectangle<int>> displayAreas()
{
    juce::Array<juce::Rectangle<int>> areas;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (d.totalArea);
    return areas;
}
} // namespace

// openGLEnabled is declared before content, so it is already set when content's constructor
// receives it.
ChannelEQPanel::ChannelEQPanel (ZnPluginExtAPI* api, XRDParameterList* list, int channelIn, const juce::String& name)
    : juce::DocumentWindow ("ChannelEQ", juce::Colours::white.withAlpha (0.0f), 0, true),
      channel (channelIn),
      openGLEnabled (readOpenGLSetting()),
      content (api, list, channelEqualiser (list, channelIn), channelIn, name, openGLEnabled)
{
    content.onClose = [this] { closeButtonPressed(); };
    // Room for a one-pixel frame on each side: 1087 x 297 becomes 1089 x 299, with the content at
    // (1, 1).
    const int extra = openGLEnabled ? 2 : 0;
    const int width = content.getWidth() + extra, height = content.getHeight() + extra;
    // content is a member, so the window must not delete it; false keeps the window from following
    // its size.
    setContentNonOwned (&content, false);
    setTitleBarHeight (0);
    setSize (width, height);
    if (openGLEnabled)
        startTimer (100);
    setResizable (false, false);
    setAlwaysOnTop (true);
    setOpaque (true);
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    setDropShadowEnabled (true);
}

ChannelEQPanel::~ChannelEQPanel()
{
    stopTimer();
    // Synchronous: the render thread has left the content when it returns.
    content.disableOpenGL();
    // Taken out here because the member content is destroyed before the window base class.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void ChannelEQPanel::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);
    // Action messages are delivered asynchronously, so this method has returned before a listener
    // reacts.
    sendActionMessage ("eqClose" + juce::String (channel));
}

void ChannelEQPanel::timerCallback()
{
    stopTimer();
    content.enableOpenGL();
}

void ChannelEQPanel::paint (juce::Graphics& g)
{
    if (! openGLEnabled)
        return;
    g.setColour (juce::Colour (0xff969696));
    g.drawRect (getLocalBounds(), 1);
}

void ChannelEQPanel::resized()
{
    const int inset = openGLEnabled ? 1 : 0;
    content.setTopLeftPosition (inset, inset);
}

void ChannelEQPanel::moved()
{
    content.windowMoved (ZnChannelEQUIV1::isOnADisplay (getScreenPosition(), displayAreas()));
}
