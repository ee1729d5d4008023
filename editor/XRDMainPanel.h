#pragma once

#include "editor/ChannelEQPanel.h"
#include "editor/XRDMainPanelEditor.h"
#include "editor/ZnBender.h"
#include "ui/SingleAllocator.h"
#include "ui/ZnComboBoxV1.h"
#include "ui/ZnIndexButton.h"
#include "ui/ZnKnob.h"
#include "ui/ZnMidiKeyboard.h"
#include "ui/ZnMidiKeyboardComponent.h"
#include "ui/ZnPeakMeterV1.h"
#include "ui/ZnStateButton.h"
#include "ui/ZnStateClickButton.h"
#include "ui/ZnTextSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ZnPluginExtAPI;
class XRDParameterList;
class ZnInstrument;

/** The editor's main page ("main"), 1250 x 290: seven articulation buttons,
    the four-channel mixer with solo, mute and channel-equaliser buttons,
    pan, buzz, DI delay and capo knobs with their value boxes, four gain
    faders, the pitch-bend and vibrato wheels, play-mode and sound-mode
    selectors, the auto-legato, open-string-first, hold-pedal, fret-sound
    and capo-logic switches, the output peak meter and the on-screen
    keyboard (keys 24..107) with a caption per key.

    Bound controls show their parameter (refreshed by the controller's poll)
    and write it only through ZnPluginExtAPI::setParameterFromGUI, with the
    host gesture around every drag. Articulation buttons queue a key-switch
    note-on and note-off on the plug-in controller's editor queue; the audio
    thread plays them at the end of its next block.

    Message thread only. api, parameterList and instrument must outlive the
    page; api is the processor (the page reaches its controller and keyboard
    state through it). editor may be null (no fretboard to move). */
class XRDMainPanel : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ActionListener,
                     public juce::ComboBox::Listener
{
public:
    XRDMainPanel (ZnPluginExtAPI* api, XRDParameterList* parameterList, XRDMainPanelEditor* editor,
                  ZnInstrument* instrument);
    ~XRDMainPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==========================================================================
    // Listener callbacks (message thread).
    /** Ignored: the knobs register the page as change listener. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    /** A box with no selected item sends nothing. */
    void comboBoxChanged (juce::ComboBox*) override;
    /** "eqClose0" / "eqClose1" (case ignored) destroy that channel's window
        when the page holds one. */
    void actionListenerCallback (const juce::String& message) override;

    //==========================================================================
    // What the editor's GUI update calls (message thread).

    /** Lights the articulation buttons of the current articulation and sets
        the keyboard's display state (0 normal, 1 natural harmonics at 84,
        2 while the capo-force key switch waits for its note, leaving the
        buttons as they are); repaints the keyboard. The GUI update calls it
        when the articulation (flag 15) or the capo-force wait (flag 18)
        changed. */
    void checkKeyboardState();

    /** Sets the keyboard's skin (0..3) and re-lays the keyboard viewport. */
    void setKeyboardSkin (int skin);

    /** Lights each channel-equaliser button when its equaliser's toggle
        (parameter 193, 250) is above 0.5; no notification. */
    void updateChannelEQButtons();

    //==========================================================================
    // Channel-equaliser windows.
    static constexpr int numChannelEQs = 2;
    /** The window of channel i (0 "MS", 1 "DI"), or null when none is open. */
    ChannelEQPanel* getChannelEQWindow (int channel) const noexcept;
    /** How many channel-equaliser windows are open (0..2). */
    int getChannelEQWindowCount() const noexcept { return channelEQWindowCount; }

    //==========================================================================
    // Tables.
    static constexpr int numArticulations = 7;
    /** The key-switch note each articulation slot sends (Sus, NH, PM, SIO,
        LS, HP, Slap); key 30 has none. */
    static constexpr std::array<int, numArticulations> articulationKeys { 24, 25, 26, 27, 28, 29, 31 };
    /** Velocity of the queued key-switch notes. */
    static constexpr int keySwitchVelocity = 30;
    /** Key groups the keyboard colours, by ZnMidiKeyboard::KEY_TYPE. */
    static const ZnMidiKeyboard::KeyTypeTable midiKeyRange_;
    /** Translation keys of the gain faders of parameters 11..15. */
    static const std::array<juce::String, 5> gainSliderTooltip;

    /** The 84 key captions (key 24 + k), translated; empty = no tooltip. */
    static ZnMidiKeyboard::Captions makeKeyCaptions();

    //==========================================================================
    // Neighbours (not owned).
    ZnPluginExtAPI* api;
    XRDParameterList* parameterList;
    XRDMainPanelEditor* editor;
    ZnInstrument* instrument;

    juce::Image backgroundImage;
    juce::Image controlPlateImage;
    juce::Image meterBackImage;
    juce::Font pageFont;
    ZnMidiKeyboard::Captions keyCaptions;

    //==========================================================================
    // Controls, in construction order; each is a child of the page.
    std::array<SingleAllocator<ZnStateButton>, numArticulations> articulationButtons;
    std::array<SingleAllocator<ZnKnob>, 4> volumeSliders;
    std::array<SingleAllocator<ZnTextSlider>, 4> volumeTextSliders;
    std::array<SingleAllocator<ZnStateButton>, 2> soloButtons;
    std::array<SingleAllocator<ZnStateButton>, 2> muteButtons;
    std::array<SingleAllocator<ZnStateClickButton>, numChannelEQs> channelEQButtons;
    SingleAllocator<ZnKnob> panKnob;
    SingleAllocator<ZnTextSlider> panTextSlider;
    SingleAllocator<ZnKnob> buzzKnob;
    SingleAllocator<ZnTextSlider> buzzTextSlider;
    SingleAllocator<ZnStateButton> buzzButton;
    /** Gain strips for parameters 11, 12, 14 and 15 (13 has none). */
    std::array<SingleAllocator<ZnKnob>, 4> gainSliders;
    std::array<SingleAllocator<ZnTextSlider>, 4> gainTextSliders;
    SingleAllocator<ZnStateButton> fretSoundButton;
    SingleAllocator<ZnKnob> diDelayKnob;
    SingleAllocator<ZnTextSlider> diDelayTextSlider;
    SingleAllocator<ZnKnob> capoKnob;
    SingleAllocator<ZnTextSlider> capoTextSlider;
    SingleAllocator<ZnBender> bender;
    SingleAllocator<ZnKnob> vibratoWheel;
    SingleAllocator<ZnMidiKeyboardComponent> keyboardViewport;
    SingleAllocator<ZnPeakMeterV1> peakMeter;
    SingleAllocator<ZnStateButton> openStringFirstButton;
    SingleAllocator<ZnStateButton> holdPedalButton;
    SingleAllocator<ZnComboBoxV1> playModeComboBox;
    SingleAllocator<ZnIndexButton> autoLegatoButton;
    SingleAllocator<ZnComboBoxV1> soundModeComboBox;
    SingleAllocator<ZnIndexButton> capoLogicButton;

    /** The keyboard inside keyboardViewport. */
    ZnMidiKeyboard& keyboard() const noexcept { return keyboardViewport->getKeyboard(); }

    /** Declared after the controls: an open window goes before them. */
    std::array<SingleAllocator<ChannelEQPanel>, numChannelEQs> channelEQWindows;
    int channelEQWindowCount = 0;

private:
    void buildControls();
    void openChannelEQWindow (int channel);
    void closeChannelEQWindow (int channel);
    /** Queues one key-switch note (on, then off) for the audio thread. */
    void queueKeySwitch (int key);

    /** The keyboard's state when api has none (tests without a processor). */
    juce::MidiKeyboardState fallbackKeyboardState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XRDMainPanel)
};
