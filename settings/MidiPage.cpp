/*
 * Edits the MIDI output options and the velocity settings. The constructor builds one channel box
 * per string and the threshold slider, then copies the current values from the parameter list into
 * the controls silently. Button and box changes come back through two handlers, which write plain
 * options to the settings store and mirror them into the list; the auto-off switch is sent as a
 * parameter instead. The export mode has its own store step because several copies of it must
 * agree.
 */
#include "settings/MidiPage.h"

#include "engine/ZnInstrument.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/XRDRiffbox.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;

// ImageCache keeps decoded images for reuse, so opening the page again soon need not decode the
// data anew.
juce::Image image (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Without an instrument the threshold slider is still built, with an empty set of entries, so the
// rest of the page need not test for it.
ZnMultipleSlidersV1::Entries thresholdEntries (ZnInstrument* instrument)
{
    if (instrument == nullptr)
        return {};
    return instrument->layerThresholdEntries();
}
} // namespace

MidiPage::MidiPage (juce::Component* dragTarget, ZnPluginExtAPI* apiIn, XRDParameterList* listIn,
                    ZnInstrument* instrumentIn)
    : ZnSettingsPage (dragTarget, apiIn, listIn),
      instrument (instrumentIn),
      midiOutBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      channelModeRadio (this, nullptr, 0, temp_binary_data_540, temp_binary_data_540Size, nullptr, -1, {}, nullptr),
      keySwitchModeRadio (this, nullptr, 1, temp_binary_data_540, temp_binary_data_540Size, nullptr, -1, {}, nullptr),
      guitarModeBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      invertButton (this, temp_binary_data_538, temp_binary_data_538Size),
      autoOffVelocityBox (this, temp_binary_data_539, temp_binary_data_539Size, listIn, Auto_Off_Velocity, false),
      velocitySlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, Vel_Sensitivity),
      velocityValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, Vel_Sensitivity,
                     "Velocity Sensitivity", false)
{
    midiOutBox.setTooltip (midiOutTooltip);
    channelModeRadio.setTooltip (juce::translate ("MIDIChannelModeC"));
    keySwitchModeRadio.setTooltip (juce::translate ("MIDIKeySWModeC"));
    guitarModeBox.setTooltip (juce::translate ("MIDIGuitarModeSwitchC"));
    invertButton.setButtonText (juce::translate ("MIDIInvert"));
    invertButton.setTextColour (ZnLookAndFeelWhite::textColour_);
    autoOffVelocityBox.setTooltip (juce::translate ("AutoOffVelC"));
    velocitySlider.setTooltip (juce::translate ("VelSensC"));
    velocityValue.setTooltip (juce::translate ("VelSensC"));

    for (int k = 0; k < numStrings; ++k)
    {
        auto& box = channelBoxes[(size_t) k];
        box = std::make_unique<ZnSimpleComboBox> (this, temp_binary_data_541, temp_binary_data_541Size);
        box->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
        // Id and text are both the channel number 1 to 16, which makes the item index the
        // zero-based channel, 0 to 15.
        for (int channel = 1; channel <= 16; ++channel)
            box->addItem (juce::String (channel), channel);
    }

    juce::Array<juce::Image> handles;
    handles.add (image (temp_binary_data_561, temp_binary_data_561Size));
    handles.add (image (temp_binary_data_562, temp_binary_data_562Size));
    handles.add (image (temp_binary_data_563, temp_binary_data_563Size));
    handles.add (image (temp_binary_data_564, temp_binary_data_564Size));
    // Must exist before addAll and setSize below, since both this constructor and resized() use it
    // without a null test.
    thresholds = std::make_unique<ZnMultipleSlidersV1> (thresholdEntries (instrument), handles);
    thresholds->setTooltip (juce::translate ("VelLayThresC"));

    // The auto-off box and the two velocity controls are not set here; they were handed the list
    // and their parameter number at construction.
    if (list != nullptr)
    {
        midiOutBox.setToggleState (list->midiOut_.load(), juce::dontSendNotification);
        // Mode 0 ticks the channel radio and mode 1 the key-switch radio; any other value would
        // tick neither.
        channelModeRadio.setToggleState (list->midiExportMode_.load() == 0, juce::dontSendNotification);
        keySwitchModeRadio.setToggleState (list->midiExportMode_.load() == 1, juce::dontSendNotification);
        guitarModeBox.setToggleState (list->midiGuitarMode.load(), juce::dontSendNotification);
        // The list holds channels from 0 and the ids start at 1, so a stored 9 selects the item
        // "10".
        for (int k = 0; k < numStrings; ++k)
            channelBoxes[(size_t) k]->setSelectedId (list->midiOutChannels[k].load() + 1, juce::dontSendNotification);
    }

    addAll ({ &midiOutBox, &channelModeRadio, &keySwitchModeRadio, &guitarModeBox, &invertButton });
    for (auto& box : channelBoxes)
        addAndMakeVisible (*box);
    addAll ({ &autoOffVelocityBox, &velocitySlider, &velocityValue, thresholds.get() });
    setSize (pageWidth, pageHeight);
}

MidiPage::~MidiPage()
{
    // The boxes are destroyed after this body runs, so the shared look-and-feel is detached from
    // them while they still exist.
    for (auto& box : channelBoxes)
        box->setLookAndFeel (nullptr);
}

void MidiPage::resized()
{
    place ({
        { midiOutBox, { 32, 29, 15, 15 } },          { channelModeRadio, { 124, 59, 15, 15 } },
        { keySwitchModeRadio, { 205, 59, 15, 15 } }, { guitarModeBox, { 32, 89, 15, 15 } },
        { invertButton, { 56, 147, 90, 20 } },       { autoOffVelocityBox, { 32, 299, 15, 15 } },
        { velocitySlider, { 117, 264, 290, 26 } },   { velocityValue, { 413, 264, 30, 26 } },
        { *thresholds, { 56, 233, 412, 26 } },
    });
    // Boxes are 60 wide at a step of 70, so they start at x = 57, 127, 197 and so on. Seven would
    // end at 537; an eighth would cross the frame's right edge at 560.5.
    for (int k = 0; k < numStrings; ++k)
        channelBoxes[(size_t) k]->setBounds (57 + 70 * k, 114, 60, 26);
}

void MidiPage::paint (juce::Graphics& g)
{
    drawFrame (g, { 17.5f, 16.5f, 543.0f, 161.0f });
    drawFrame (g, { 17.5f, 196.5f, 543.0f, 131.0f });
    const auto left = juce::Justification::centredLeft;
    // The captions with a fourth entry name the control to their right, which their own rectangle
    // overlaps: "MIDIExportMode" spans x = 32 to 132 while its radio starts at 124.
    drawCaptions (g, {
        { "MIDIOut", { 57, 22, 100, 30 } },
        { "MIDIExportMode", { 32, 52, 100, 30 }, left, &channelModeRadio },
        { "MIDIChannelMode", { 142, 52, 100, 30 }, left, &keySwitchModeRadio },
        { "MIDIKeySWMode", { 223, 52, 100, 30 } },
        { "MIDIGuitarModeSwitch", { 56, 82, 100, 30 } },
        { "VelLayThres", { 32, 202, 200, 30 } },
        { "VelSens", { 32, 262, 100, 30 }, left, &velocitySlider },
        { "AutoOffVel", { 56, 292, 100, 30 } },
    });
}

void MidiPage::buttonClicked (juce::Button* b)
{
    if (b == &autoOffVelocityBox)
    {
        // Goes out under its parameter number rather than as an option in the settings store.
        sendSwitch (Auto_Off_Velocity, autoOffVelocityBox.getToggleState(), &autoOffVelocityBox);
    }
    else if (b == &guitarModeBox)
    {
        const bool on = guitarModeBox.getToggleState();
        writeOption ("midiGuitarMode", switchText (on));
        if (list != nullptr)
            list->midiGuitarMode.store (on);
    }
    else if (b == &invertButton)
    {
        // All ids are read before the first box is set; reversing in place would overwrite ids
        // still needed for the second half. Box 0 takes the id of the last box and so on, so a
        // second click restores the first arrangement. A box whose id stays the same sends no
        // report.
        std::array<int, numStrings> ids {};
        for (int k = 0; k < numStrings; ++k)
            ids[(size_t) k] = channelBoxes[(size_t) k]->getSelectedId();
        // Each box that changes reports later (comboBoxChanged stores it).
        for (int k = 0; k < numStrings; ++k)
            channelBoxes[(size_t) k]->setSelectedId (ids[(size_t) (numStrings - 1 - k)], juce::sendNotification);
    }
    else if (b == &midiOutBox)
    {
        const bool on = midiOutBox.getToggleState();
        writeOption ("midiOut", switchText (on));
        if (list != nullptr)
            list->midiOut_.store (on);
    }
    else if (b == &channelModeRadio)
    {
        // The page keeps the two radios opposite itself. The other one is set silently so that its
        // own branch does not run as well, and this has to happen before storeExportMode, which
        // looks only at the channel radio.
        keySwitchModeRadio.setToggleState (! channelModeRadio.getToggleState(), juce::dontSendNotification);
        storeExportMode();
    }
    else if (b == &keySwitchModeRadio)
    {
        channelModeRadio.setToggleState (! keySwitchModeRadio.getToggleState(), juce::dontSendNotification);
        storeExportMode();
    }
}

// Writes the mode to the settings store even when there is no list, then brings the list's number,
// its by-channel flag and the riff player's copy into line. By channel is 0 and key switch is 1 in
// both numbers, matching what the constructor reads back.
void MidiPage::storeExportMode()
{
    const bool byChannel = channelModeRadio.getToggleState();
    writeOption ("midiExportMode", byChannel ? "channel" : "strman");
    if (list == nullptr)
        return;
    list->midiExportMode_.store (byChannel ? 0 : 1);
    list->exportByChannel_ = byChannel;
    // The player may be absent; the list then still holds the mode.
    if (list->riffPlayer_ != nullptr)
        list->riffPlayer_->midiExportMode.store (byChannel ? 0 : 1);
}

void MidiPage::comboBoxChanged (juce::ComboBox* box)
{
    for (int k = 0; k < numStrings; ++k)
    {
        if (box != channelBoxes[(size_t) k].get())
            continue;
        const int index = box->getSelectedItemIndex();
        // With nothing selected the index is -1, and the previous channel stays in both the list
        // and the store.
        if (index < 0)
            return;
        // The list takes the zero-based index and the store the id: picking channel 10 puts 9 here
        // and "10" in the store. Relaxed order makes this one value atomic but says nothing about
        // the others, so while an inversion is being reported a reader can see a mix of old and
        // new channels.
        if (list != nullptr)
            list->midiOutChannels[k].store ((int32_t) index, std::memory_order_relaxed);
        writeOption (channelKey (k), juce::String (box->getSelectedId()));
    }
}
