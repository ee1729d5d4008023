#pragma once

#include "fxui/EQGLCore.h"
#include "fxui/EQUICore.h"
#include "ui/OpenGLComponent.h"

#include <functional>

/** The content of a channel-equaliser window (1087 x 297): the channel's
    on/off toggle (193 for channel 0 "MS", 250 for channel 1 "DI"), its
    name, a close button, the band strip and curve editor of its equaliser
    over the live spectra (spectrum area (30, 56, 1002, 187)).

    It watches the equaliser (timer and watching flag) while it is visible,
    its toggle is on and its window's top-left corner lies on a display.
    The spectrum is computed exactly when OpenGL is allowed ("GLEnabled"),
    the meter feed never (no meter here). Dragging the background moves the
    window.

    Message thread, but the GL hooks (render thread of its own context).
    The destructor detaches the context before the members go. */
class ZnChannelEQUIV1 : public OpenGLComponent, public EQUICore, public EQGLCore, public juce::Timer
{
public:
    static inline const juce::Rectangle<int> spectrumArea_ { 30, 56, 1002, 187 };
    static constexpr int curveEditorMargin = 9;

    /** channel 0 or 1; eq: that channel's equaliser; openGLAllowed: the
        "GLEnabled" setting. */
    ZnChannelEQUIV1 (ZnPluginExtAPI* api, XRDParameterList* list, ZnEQV1& eq, int channel, const juce::String& name,
                     bool openGLAllowed);
    ~ZnChannelEQUIV1() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void resized() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The window moved: onDisplay tells whether its top-left corner lies
        on a display; the watching rule is applied again. */
    void windowMoved (bool onDisplay);
    /** Whether p lies inside one of the display areas. */
    static bool isOnADisplay (juce::Point<int> p, const juce::Array<juce::Rectangle<int>>& displayAreas);

    bool isWatching() const noexcept { return isTimerRunning(); }

    /** Called by the close button; the window binds its closeButtonPressed. */
    std::function<void()> onClose;

    const int channel;
    const int toggleId;
    const bool openGLAllowed;
    FXLabel nameLabel;
    FXClickButton closeButton;
    FXStateButton onOffButton;

protected:
    void contextCreated() override;

private:
    /** Watching while visible, on and on a display; otherwise idle (and the
        spectrum at the floor when clearFrames). */
    void applyWatching (bool clearFrames);

    juce::ComponentDragger dragger_;
    bool onDisplay_ = true;

    JUCE_DECLARE_NON_COPYABLE (ZnChannelEQUIV1)
};
