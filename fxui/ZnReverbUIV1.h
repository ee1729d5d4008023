#pragma once

#include "fxui/IRSpectrumUI.h"
#include "parameters/ZnAutomationControlV1.h"
#include "ui/FXLabel.h"
#include "ui/FXMeter.h"
#include "ui/PresetComponent.h"
#include "ui/FXRadioButton.h"
#include "ui/FXSlider.h"
#include "ui/FXStateButton.h"
#include "ui/ZnKnob.h"
#include "ui/ZnTextSlider.h"

#include <array>
#include <memory>

class ZnPluginExtAPI;
class XRDParameterList;
class ZnReverbV1;

/** The reverb's view on the effects page, painted without OpenGL: four
    impulse-response type buttons and the type's name, size, pre-delay, bass
    and treble as knob and box pairs, volume, send fader and box, the shelf
    switches, the send lock, input and output meters and the response's
    spectrum. The reverb preset bar sits at (10, 258, 241, 27).

    A knob and its box move together while dragged; the parameter is
    written, and the spectrum recomputed, only when the drag ends. A type
    click writes the type (186); type 4 is a response a preset brought
    ("3rd Party"). The spectrum reads the copy of its response that the
    reverb publishes each time it prepares one, never the reverb's own
    buffers.

    It watches the reverb (a 50 ms timer and the reverb's watching flag)
    exactly while it is visible, the reverb is on (183) and the rack is on
    (46); otherwise the meters sit at -60 dB. Message thread only; the
    interface, list and rack outlive the view. */
class ZnReverbUIV1 : public juce::ImageComponent,
                     public juce::Slider::Listener,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public juce::Timer,
                     public ZnAutomationControl
{
public:
    static inline const juce::Rectangle<int> inMeterBound_ { 1165, 43, 35, 201 };
    static inline const juce::Rectangle<int> outMeterBound_ { 1211, 43, 35, 201 };
    static inline const juce::Rectangle<int> presetBarBound_ { 10, 258, 241, 27 };
    static constexpr int timerMs = 50;
    static constexpr int numTypes = 4;

    ZnReverbUIV1 (ZnPluginExtAPI* api, XRDParameterList* list, const juce::Image& background);
    /** Stops the reverb's feed and empties the queues' reader side. */
    ~ZnReverbUIV1() override;

    void resized() override;
    void visibilityChanged() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    /** The poll, after the type changed elsewhere. */
    void update() override;

    /** Label and buttons for the current type; the spectrum when the reverb
        has published a response of that type. */
    void onRevTypeChanged();
    /** The spectrum anew from the response as now processed. */
    void onRoomSizeOrFreqRespChanged();
    void applyMeteringRule();
    bool isWatching() const noexcept { return isTimerRunning(); }

    /** The label of a type 0..4. */
    static juce::String typeLabel (int type);

    ZnPluginExtAPI* const api;
    XRDParameterList* const parameterList;
    ZnReverbV1& reverb;

    FXMeter inMeter;
    FXMeter outMeter;
    FXStateButton bypassToggle;
    ZnKnob sizeKnob;
    ZnKnob preDelayKnob;
    ZnKnob trebleKnob;
    ZnKnob bassKnob;
    FXStateButton reverbToggle;
    std::array<std::unique_ptr<FXRadioButton>, numTypes> irTypeButtons;
    FXLabel irNameLabel;
    FXLabel preDelayIcon;
    ZnTextSlider sizeText;
    ZnTextSlider preDelayText;
    ZnTextSlider bassText;
    ZnTextSlider trebleText;
    FXSlider sendSlider;
    ZnTextSlider sendText;
    FXLabel volumeIcon;
    ZnTextSlider volumeText;
    FXStateButton bassSwitch;
    FXStateButton trebleSwitch;
    FXStateButton sendLockButton;
    IRSpectrumUI irSpectrum;

    /** The reverb preset bar, at presetBarBound_. */
    std::unique_ptr<PresetComponent> presetBar;

private:
    /** The other half of a knob and box pair, null for any other slider. */
    juce::Slider* partnerOf (juce::Slider*) noexcept;
    void followPreDelay();
    void refreshSpectrum (int type);

    JUCE_DECLARE_NON_COPYABLE (ZnReverbUIV1)
};
