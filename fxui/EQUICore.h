#pragma once

#include "fxui/EQControlPanel.h"
#include "fxui/FrequencyLines.h"
#include "parameters/MultiParametersAutomationControl.h"
#include "ui/FXClickButton.h"
#include "ui/FXComboBox.h"
#include "ui/FXImageButton.h"
#include "ui/FXLabel.h"
#include "ui/FXStateButton.h"
#include "ui/ZnImageIndexButton.h"
#include "ui/ZnTextSlider.h"

/** Every control that edits one equaliser, shared by the main equaliser
    view and the channel-equaliser windows: the band strip (label, on/off,
    solo, filter type with its chooser, frequency, gain or slope, Q,
    remove), the frequency grid and the response-curve editor, whose
    selected band the strip always shows.

    Not a component: the host view adds and places the controls and calls
    updateControls() after laying them out. Writes go through the plug-in
    interface; the strip refreshes on the controller's poll (update(), over
    the equaliser's 56 band parameters) and on the curve editor's change
    messages. A type change reaches the equaliser as one operation
    (ZnEQV1::setBandType) before its parameters are written.

    Message thread only. The interface, list and equaliser outlive it. */
class EQUICore : public juce::Slider::Listener,
                 public juce::ComboBox::Listener,
                 public juce::Button::Listener,
                 public juce::ChangeListener,
                 public MultiParametersAutomationControl
{
public:
    /** eqId 0: the rack's main equaliser; 1 and 2: the channel equalisers. */
    EQUICore (ZnPluginExtAPI* api, XRDParameterList* list, ZnEQV1& eq, int eqId);
    ~EQUICore() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    /** The poll: reselects when the selected band went, refreshes strip and curves. */
    void update() override;

    /** Binds and fills the strip for the curve editor's selected band;
        disables and unbinds it when there is none. */
    void updateControls();
    void updateFilterGainSlider (int band);
    void updateFilterQSlider (int band);

    /** Rebinds a control to parameter id (-1: to none). */
    static void rebind (ZnAutomationControl& control, int id);

    ZnPluginExtAPI* const api;
    XRDParameterList& parameterList;
    ZnEQV1& eq;
    const int eqId;
    const int bandParamBase;

    FXLabel bandLabel;
    FXStateButton bandOnOffButton;
    FXStateButton soloButton;
    FXImageButton filterTypeButton;
    ZnTextSlider freqSlider;
    ZnTextSlider gainSlider;
    ZnTextSlider qSlider;
    FXComboBox orderComboBox;
    FXClickButton removeButton;
    FrequencyLines frequencyLines;
    EQControlPanel controlPanel;
    ZnImageIndexButton filterTypeChooser;

private:
    void applyType (int band, int type);
    void refreshCurves (int band);

    JUCE_DECLARE_NON_COPYABLE (EQUICore)
};
