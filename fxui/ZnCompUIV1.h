#pragma once

#include "fxui/CPointPanel.h"
#include "fxui/WaveUIGL.h"
#include "ui/FXMeter.h"
#include "ui/PresetComponent.h"
#include "ui/FXSlider.h"
#include "ui/FXStateButton.h"
#include "ui/ZnKnob.h"
#include "ui/ZnStateButton.h"
#include "ui/ZnTextSlider.h"

class ZnPluginExtAPI;
class XRDParameterList;
class ZnCompressorV1;

/** The compressor's view on the effects page: the transfer-curve editor,
    the gain-reduction, input and output histories (drawn with OpenGL by
    the WaveUIGL base), attack, release and makeup controls, the toggles
    and three meters. The compressor preset bar sits at (10, 258, 241, 27).

    It watches the compressor (a 13 ms timer and the compressor's watching
    flag) exactly while it is visible, the compressor is on (47) and the
    rack is on (46); otherwise the histories are cleared (nothing drawn),
    the level meters sit at -60 dB and the gain meter at 0 dB. Each tick
    scrolls the histories (repeating the last values when no gain
    reduction waits) and every fourth one refreshes the meters. The meter
    queues are emptied only through their reader's reset.

    Message thread, but the GL hooks, which the effects page calls on its
    render thread. The interface, list and rack outlive the view; the page
    detaches its context before the view goes. */
class ZnCompUIV1 : public WaveUIGL,
                   public juce::ActionListener,
                   public juce::Slider::Listener,
                   public juce::Button::Listener,
                   public juce::ChangeListener,
                   public juce::Timer
{
public:
    static inline const juce::Rectangle<int> inMeterBound_ { 1119, 43, 35, 201 };
    static inline const juce::Rectangle<int> gainMeterBound_ { 1165, 43, 35, 201 };
    static inline const juce::Rectangle<int> outMeterBound_ { 1211, 43, 35, 201 };
    static inline const juce::Rectangle<int> presetBarBound_ { 10, 258, 241, 27 };
    static constexpr int timerMs = 13;
    static constexpr int ticksPerMeterRefresh = 4;

    /** background: the view's composed background; pageBounds: the effects
        page area (0, 0, W, H), which fixes the history geometry. */
    ZnCompUIV1 (ZnPluginExtAPI* api, XRDParameterList* list, juce::Image background, juce::OpenGLContext& context,
                const juce::Rectangle<int>& pageBounds);
    /** Stops the compressor's feed and empties the queues' reader side. */
    ~ZnCompUIV1() override;

    void resized() override;
    void visibilityChanged() override;
    void newOpenGLContextCreated() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    /** A bound control moved by the controller's poll. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** The curve editor's "0" (threshold dragged) or "1" (ratio dragged). */
    void actionListenerCallback (const juce::String&) override;
    void timerCallback() override;

    /** Clears histories and meters and empties the compressor's queues. */
    void clearHistory();
    /** Release box and knob usable exactly while automatic release is off. */
    void onAutoRelStatusChanged();
    /** Starts or stops watching as visibility and the two toggles say. */
    void applyMeteringRule();
    bool isWatching() const noexcept { return isTimerRunning(); }

    ZnPluginExtAPI* const api;
    XRDParameterList* const parameterList;
    ZnCompressorV1& compressor;

    CPointPanel curveEditor;
    ZnKnob attackKnob;
    ZnKnob releaseKnob;
    FXStateButton autoReleaseButton;
    FXStateButton autoGainButton;
    FXStateButton compToggle;
    FXStateButton softKneeButton;
    FXStateButton bypassToggle;
    ZnStateButton peakRmsButton;
    ZnTextSlider thresholdText;
    ZnTextSlider ratioText;
    ZnTextSlider attackText;
    ZnTextSlider releaseText;
    FXMeter inMeter;
    FXMeter outMeter;
    FXMeter gainMeter;
    FXSlider makeupGainSlider;
    ZnTextSlider makeupGainText;

    /** Last popped values in dB: input left and right, output left and right, gain reduction. */
    float inLeft = -70.0f, inRight = -70.0f, outLeft = -70.0f, outRight = -70.0f, gainReduction = 0.0f;

    /** The compressor preset bar, at presetBarBound_. */
    std::unique_ptr<PresetComponent> presetBar;

private:
    void followThreshold();
    void followRatio();
    void followSoftKnee();
    void followAutoGain();

    juce::OpenGLContext& glContext_;
    int meterTicks_ = 0;

    JUCE_DECLARE_NON_COPYABLE (ZnCompUIV1)
};
