#include "editor/ChannelEQPanel.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "ui/ZnLookAndFeelV1.h"

namespace
{
bool readOpenGLSetting()
{
    const auto value = ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "GLEnabled").toString();
    return ! value.equalsIgnoreCase ("false");
}
}

ChannelEQPanel::ChannelEQPanel (ZnPluginExtAPI* api, XRDParameterList* list, int channelIn, const juce::String& name)
    : juce::DocumentWindow ("ChannelEQ", juce::Colours::white.withAlpha (0.0f), 0, true),
      channel (channelIn),
      openGLEnabled (readOpenGLSetting()),
      content (api, list, channelIn, name)
{
    content.onClose = [this] { closeButtonPressed(); };
    const int extra = openGLEnabled ? 2 : 0;
    const int width = content.getWidth() + extra, height = content.getHeight() + extra;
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
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void ChannelEQPanel::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);
    sendActionMessage ("eqClose" + juce::String (channel));
}

void ChannelEQPanel::timerCallback()
{
    stopTimer();
    content.enableOpenGL();
}
