#pragma once

#include "settings/ZnSettingsPage.h"
#include "ui/FXClickTextButton.h"
#include "ui/FXStateButton.h"
#include "ui/ZnAHDSCurve.h"
#include "ui/ZnSliderH.h"
#include "ui/ZnTextSlider.h"

class ZnInstrument;

/** The settings window's first page: the instrument folder with its Browse
    button, master tune, maximum voices with the sounding voices and the
    memory in use, bend range, the poly bender and pedal noise switches, and
    the automatic modulation envelope with its time, gain and pitch ranges
    and its switch. Every control but the folder edits a parameter.

    Browse asks the dialog service for a folder and hands it to the
    processor's setInstDir; the label shows only folders it accepted. The
    answer reaches the page through a safe pointer, so a page closed while
    the chooser is open is left alone.

    A 500 ms timer (also while hidden) shows the voice count and the memory
    and locks "Max Voices" while voices sound. Message thread only; the
    instrument's figures are atomics written by the audio and loading
    threads. api, list and instrument are not owned and outlive the page. */
class SystemPage : public ZnSettingsPage, public juce::Button::Listener, private juce::Timer
{
public:
    static constexpr int height = 523;
    static constexpr int timerMs = 500;

    SystemPage (juce::Component* dragTarget, ZnPluginExtAPI* api, XRDParameterList* list, ZnInstrument* instrument);
    ~SystemPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The memory text: megabytes with two decimals and "MB", no space. */
    static juce::String memoryText (float megabytes);
    /** What the timer does: the labels and the max-voices lock. */
    void refreshFigures();

    ZnInstrument* instrument;
    FXClickTextButton browseButton;
    juce::Label folderLabel;
    ZnSliderH masterTuneSlider;
    ZnTextSlider masterTuneValue;
    ZnSliderH maxVoicesSlider;
    ZnTextSlider maxVoicesValue;
    juce::Label voicesLabel;
    juce::Label memoryLabel;
    ZnSliderH bendRangeSlider;
    ZnTextSlider bendRangeValue;
    FXStateButton polyBendSwitch;
    FXStateButton pedalNoiseSwitch;
    ZnAHDSCurve modEnvelope;
    ZnTextSlider modTimeValue;
    ZnTextSlider modPitchValue;
    ZnTextSlider modGainValue;
    FXStateButton autoModSwitch;

private:
    void timerCallback() override { refreshFigures(); }
    void browse();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemPage)
};
