#pragma once

#include "settings/ZnSettingsPage.h"
#include "ui/FXClickTextButton.h"
#include "ui/FXStateButton.h"
#include "ui/ZnMultipleSlidersV1.h"
#include "ui/ZnRadioButton.h"
#include "ui/ZnSimpleComboBox.h"
#include "ui/ZnSimpleStateButton.h"
#include "ui/ZnSliderH.h"
#include "ui/ZnTextSlider.h"

#include <array>

class ZnInstrument;

/** The MIDI page: MIDI out, the export mode (channel or key-switch radios),
    MIDI guitar mode with one channel box per string and an invert button,
    the velocity-layer thresholds of the instrument, velocity sensitivity
    (342) and the automatic note-off velocity switch (344).

    The options are written to the settings store at once and mirrored into
    the parameter list (and the riff player's export mode); the string
    channel table and the thresholds are atomics the audio thread reads, the
    threshold editor changes the instrument's entries in place. Box k shows
    entry k of the channel table, the channel of string 4 - k.

    Message thread only. api, list and instrument are not owned and outlive
    the page. */
class MidiPage : public ZnSettingsPage, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr int numStrings = 4;
    static constexpr const char* midiOutTooltip =
        "MIDI Out\n*Toggle on MIDI Out, add a midi track in project and set the input to midi out of Olvar Guitar. "
        "Then any notes being played will be converted to midi, including those by strum and tab.";

    MidiPage (juce::Component* dragTarget, ZnPluginExtAPI* api, XRDParameterList* list, ZnInstrument* instrument);
    ~MidiPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** The settings key of box k: "midiGuitarChannel" + (4 - k). */
    static juce::String channelKey (int k) { return "midiGuitarChannel" + juce::String (numStrings - k); }

    ZnInstrument* instrument;
    ZnSimpleStateButton midiOutBox;
    ZnRadioButton channelModeRadio;
    ZnRadioButton keySwitchModeRadio;
    ZnSimpleStateButton guitarModeBox;
    FXClickTextButton invertButton;
    std::array<std::unique_ptr<ZnSimpleComboBox>, numStrings> channelBoxes;
    FXStateButton autoOffVelocityBox;
    ZnSliderH velocitySlider;
    ZnTextSlider velocityValue;
    std::unique_ptr<ZnMultipleSlidersV1> thresholds;

private:
    /** Writes the export mode from the channel radio's state and mirrors it. */
    void storeExportMode();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPage)
};
