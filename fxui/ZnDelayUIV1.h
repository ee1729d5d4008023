#pragma once

#include "fxui/DelayPanel.h"
#include "fxui/PointsPanel.h"
#include "parameters/MultiParametersAutomationControl.h"
#include "ui/FXClickButton.h"
#include "ui/FXComboBox.h"
#include "ui/FXLabel.h"
#include "ui/FXMeter.h"
#include "ui/PresetComponent.h"
#include "ui/FXSlider.h"
#include "ui/FXStateButton.h"
#include "ui/ZnTextSlider.h"

class ZnPluginExtAPI;
class XRDParameterList;
class ZnDelayV1;

/** The delay's view on the effects page: the instance editor on its fan,
    the echo display (drawn with OpenGL by the DelayPanel base), a strip of
    controls bound to the selected instance (label, on/off, time, volume,
    pan, feedback, low and high cut, remove), the grid, the tempo box with
    host sync, the send and reverb-send faders and boxes, the send lock and
    three meters. The delay preset bar sits at (10, 258, 241, 27).

    It watches the delay (a 20 ms timer and the delay's watching flag)
    exactly while it is visible, the delay is on (117) and the rack is on
    (46); otherwise the fans are cleared and idle and the meters at -60 dB.
    The meter queues are emptied only through their reader's reset. An
    outside change of any instance parameter (123..182) reaches update() at
    the controller's poll.

    Message thread, but the GL hooks, which the effects page calls on its
    render thread. The interface, list and rack outlive the view; the page
    detaches its context before the view goes. */
class ZnDelayUIV1 : public DelayPanel,
                    public juce::Slider::Listener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::ChangeListener,
                    public MultiParametersAutomationControl,
                    public juce::Timer
{
public:
    static inline const juce::Rectangle<int> inMeterBound_ { 1119, 43, 35, 201 };
    static inline const juce::Rectangle<int> sendMeterBound_ { 1211, 43, 35, 201 };
    static inline const juce::Rectangle<int> sendReverbMeterBound_ { 1165, 43, 35, 201 };
    static inline const juce::Rectangle<int> presetBarBound_ { 10, 258, 241, 27 };
    static constexpr int timerMs = 20;
    static constexpr int toggleId = 117, gridId = 118, bpmId = 119, sendId = 121, sendReverbId = 122;
    static constexpr int timeBase = 135, enabledBase = 129, panBase = 147, volumeBase = 153, feedbackBase = 141,
                         lowCutOnBase = 165, lowCutBase = 177, highCutOnBase = 159, highCutBase = 171, activatedBase = 123;

    ZnDelayUIV1 (ZnPluginExtAPI* api, XRDParameterList* list, juce::Image background, juce::OpenGLContext& context,
                 const juce::Rectangle<int>& pageBounds);
    /** Stops the delay's feed and empties the queues' reader side. */
    ~ZnDelayUIV1() override;

    void resized() override;
    void visibilityChanged() override;
    void newOpenGLContextCreated() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** The poll, after an outside change of an instance parameter. */
    void update() override;
    void timerCallback() override;

    /** Binds the strip to the selected instance, or unbinds and empties it. */
    void updateControls();
    /** Fans idle and empty, meters at -60 dB, queues emptied. */
    void clearHistory();
    void applyMeteringRule();
    /** The host's tempo changed: the tempo box shows it while synced, else
        the tempo parameter. */
    void hostTempoChanged();
    bool isWatching() const noexcept { return isTimerRunning(); }

    ZnPluginExtAPI* const api;
    XRDParameterList* const parameterList;
    ZnDelayV1& delay;

    FXStateButton delayToggle;
    FXStateButton bypassToggle;
    FXMeter inMeter;
    FXMeter sendMeter;
    FXMeter sendReverbMeter;
    FXLabel pointLabel;
    ZnTextSlider timeText;
    FXStateButton instanceToggle;
    FXLabel panIcon;
    ZnTextSlider panText;
    FXLabel volumeIcon;
    ZnTextSlider volumeText;
    FXLabel feedbackIcon;
    ZnTextSlider feedbackText;
    FXStateButton lowCutButton;
    ZnTextSlider lowCutText;
    FXStateButton highCutButton;
    ZnTextSlider highCutText;
    FXClickButton removeButton;
    ZnTextSlider sendText;
    FXSlider sendSlider;
    ZnTextSlider sendReverbText;
    FXSlider sendReverbSlider;
    FXStateButton sendLockButton;
    PointsPanel pointsPanel;
    FXComboBox gridComboBox;
    ZnTextSlider bpmText;
    FXStateButton bpmSyncButton;

    /** The delay preset bar, at presetBarBound_. */
    std::unique_ptr<PresetComponent> presetBar;

private:
    void showTempo();
    int perInstanceBase (const ZnAutomationControl& c) const noexcept;

    juce::OpenGLContext& glContext_;

    JUCE_DECLARE_NON_COPYABLE (ZnDelayUIV1)
};
