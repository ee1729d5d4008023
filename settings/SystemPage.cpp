/*
 * Shows and edits the instrument folder, tuning, voice limit, bend and modulation settings. Slider
 * and value box edits are sent by the base class and switch clicks by buttonClicked, while a new
 * folder goes from the chooser's answer to the processor. Beside this, a timer copies the
 * instrument's voice count and memory figures into labels, and the same count decides whether the
 * voice limit can be edited. The constructor starts the timer once the controls it touches are set
 * up, and the destructor stops it.
 */
#include "settings/SystemPage.h"

#include "engine/ZnInstrument.h"
#include "engine/ZnPluginExtAPI.h"
#include "engine/ZnSamplePool.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnDialogService.h"
#include "foundation/ZnProperty.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;
} // namespace

// The parameter controls are given the list and their id; only the folder text is loaded by hand.
SystemPage::SystemPage (juce::Component* dragTarget, ZnPluginExtAPI* apiIn, XRDParameterList* listIn,
                        ZnInstrument* instrumentIn)
    : ZnSettingsPage (dragTarget, apiIn, listIn),
      instrument (instrumentIn),
      browseButton (this, temp_binary_data_538, temp_binary_data_538Size),
      masterTuneSlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, Master_Tune),
      masterTuneValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, Master_Tune, "Master Tune", false),
      maxVoicesSlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, Max_Voices),
      maxVoicesValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, Max_Voices, "Max Voices", false),
      bendRangeSlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, Bend_Range),
      bendRangeValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, Bend_Range, "Bend Range", false),
      polyBendSwitch (this, temp_binary_data_539, temp_binary_data_539Size, listIn, Poly_Bender_Tog, false),
      pedalNoiseSwitch (this, temp_binary_data_539, temp_binary_data_539Size, listIn, Pedal_Noise_Tog, false),
      modEnvelope (apiIn, listIn),
      modTimeValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, S_Mod_Time, "Mod Time", false),
      modPitchValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, S_Mod_Pitch_Range, {}, false),
      modGainValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, S_Mod_Volume_Range, {}, false),
      autoModSwitch (this, temp_binary_data_539, temp_binary_data_539Size, listIn, Auto_Mod_Tog, false)
{
    browseButton.setButtonText (juce::translate ("Browse"));
    browseButton.setTextColour (ZnLookAndFeelWhite::textColour_);
    browseButton.setTooltip (juce::translate ("instPathBrowseC"));

    // The folder is no parameter, so its text comes from the settings store.
    folderLabel.setText (ZnProperty::readKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir").toString(),
                         juce::dontSendNotification);
    for (auto* label : { &folderLabel, &voicesLabel, &memoryLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setFont (ZnLookAndFeelWhite::textENFontInfo_.getFont());
        label->setColour (juce::Label::textColourId, ZnLookAndFeelWhite::textColour_);
    }

    masterTuneSlider.setTooltip ({});
    masterTuneValue.setTooltip ({});
    polyBendSwitch.setTooltip (juce::translate ("PolyBendC"));
    modTimeValue.setUnit ("ms");
    // The second argument is what JUCE returns when no translation is found, so a language without
    // this entry gets an empty tooltip instead of the bare key.
    modTimeValue.setTooltip (juce::translate ("ModTimeC", juce::String()));
    modPitchValue.setUnit ("cents");
    modPitchValue.setTooltip ({});
    modGainValue.setUnit ("db");
    modGainValue.setTooltip ({});
    autoModSwitch.setTooltip (juce::translate ("AutoModC"));

    // The order matters, since later children lie in front. The envelope reaches down to y 451 and
    // the time, pitch and gain boxes start at 443, so they overlap it by 8 pixels and must be
    // added after it to stay visible and clickable.
    addAll ({ &browseButton, &folderLabel, &masterTuneSlider, &masterTuneValue, &maxVoicesSlider, &maxVoicesValue,
              &voicesLabel, &memoryLabel, &bendRangeSlider, &bendRangeValue, &polyBendSwitch, &pedalNoiseSwitch,
              &modEnvelope, &modTimeValue, &modPitchValue, &modGainValue, &autoModSwitch });

    setSize (pageWidth, height);
    // Called once by hand, because the first tick comes only after 500 ms and the figures would be
    // blank until then.
    refreshFigures();
    startTimer (timerMs);
}

// The timer base is destroyed after the members, so the timer is stopped here, while the labels it
// writes to still exist.
SystemPage::~SystemPage()
{
    stopTimer();
}

void SystemPage::resized()
{
    place ({
        { browseButton, { 390, 27, 90, 20 } },     { folderLabel, { 69, 24, 300, 26 } },
        { masterTuneSlider, { 111, 54, 290, 26 } }, { masterTuneValue, { 410, 54, 30, 26 } },
        { maxVoicesSlider, { 111, 84, 290, 26 } },  { maxVoicesValue, { 410, 84, 30, 26 } },
        { voicesLabel, { 93, 119, 25, 16 } },       { memoryLabel, { 184, 119, 80, 16 } },
        { bendRangeSlider, { 111, 174, 290, 26 } }, { bendRangeValue, { 410, 174, 30, 26 } },
        { polyBendSwitch, { 32, 209, 15, 15 } },    { pedalNoiseSwitch, { 159, 209, 15, 15 } },
        { modEnvelope, { 27, 294, 515, 157 } },     { modTimeValue, { 99, 443, 60, 26 } },
        { modPitchValue, { 442, 443, 60, 26 } },    { modGainValue, { 271, 443, 60, 26 } },
        { autoModSwitch, { 458, 270, 15, 15 } },
    });
}

void SystemPage::paint (juce::Graphics& g)
{
    drawFrame (g, { 17.5f, 16.5f, 543.0f, 131.0f });
    drawFrame (g, { 17.5f, 166.5f, 543.0f, 71.0f });
    drawFrame (g, { 17.5f, 256.5f, 543.0f, 221.0f });
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;
    // "Voices" and "Memory" are aligned right to end beside their figures: the first area ends at
    // 92 and its label starts at 93. "Path" is held back by the folder label at 69, so its text
    // must end before 65.
    drawCaptions (g, {
        { "Path", { 32, 22, 100, 30 }, left, &folderLabel },
        { "MasterTune", { 32, 52, 100, 30 }, left, &masterTuneSlider },
        { "MaxVoices", { 32, 82, 100, 30 }, left, &maxVoicesSlider },
        { "Voices", { 42, 112, 50, 30 }, right },
        { "Memory", { 133, 112, 50, 30 }, right },
        { "BendRange", { 32, 172, 100, 30 }, left, &bendRangeSlider },
        { "PolyBend", { 56, 202, 100, 30 } },
        { "PedalNoise", { 183, 202, 100, 30 } },
        { "Modulation", { 33, 270, 100, 15 } },
        { "AutoMod", { 481, 270, 100, 15 } },
        { "ModTime", { 33, 442, 100, 30 } },
        { "ModGain", { 205, 442, 100, 30 } },
        { "ModPitch", { 376, 442, 100, 30 } },
    });
}

// The number of decimals is fixed, so 512.5 gives "512.50MB".
juce::String SystemPage::memoryText (float megabytes)
{
    return juce::String (megabytes, 2) + "MB";
}

// The slider's enabled state doubles as the record of the lock, so the controls are touched only
// when the lock changes and not on every tick. With counts of 0, 3, 5 and 0 on successive ticks it
// locks at the 3, does nothing at the 5 and unlocks at the last 0.
void SystemPage::refreshFigures()
{
    // Relaxed loads are enough, as each figure is shown by itself and no other data is read on the
    // strength of it. Without an instrument both count as zero.
    const int voices = instrument != nullptr ? instrument->activeVoiceCount.load (std::memory_order_relaxed) : 0;
    const float voiceMB = instrument != nullptr ? instrument->voiceMemory.load (std::memory_order_relaxed) : 0.0f;
    // The sample pool's figure comes from a static call, so it is shown even without an
    // instrument.
    memoryLabel.setText (memoryText (voiceMB + ZnSamplePool::memoryUsage()), juce::dontSendNotification);
    voicesLabel.setText (juce::String (voices), juce::dontSendNotification);

    // Both tests on the same count: the lock follows it within one tick.
    if (maxVoicesSlider.isEnabled() && voices > 0)
    {
        maxVoicesSlider.setEnabled (false);
        // The value box is locked through a plain field, so it has to be told to repaint.
        maxVoicesValue.active = false;
        maxVoicesValue.repaint();
    }
    if (! maxVoicesSlider.isEnabled() && voices == 0)
    {
        maxVoicesSlider.setEnabled (true);
        maxVoicesValue.active = true;
        maxVoicesValue.repaint();
    }
}

void SystemPage::buttonClicked (juce::Button* b)
{
    if (b == &browseButton)
    {
        browse();
        return;
    }
    // The matching switch supplies its own parameter id, so a further switch of this kind needs an
    // entry in this list and no branch of its own.
    for (auto* s : { &polyBendSwitch, &pedalNoiseSwitch, &autoModSwitch })
        if (b == s)
            sendSwitch (s->paramId_, s->getToggleState(), s);
}

// Nothing changes until the chooser answers. An empty answer, a page that is gone or hidden, or a
// folder the processor turns down leaves the label as it was.
void SystemPage::browse()
{
    ZnDialogService::FileRequest request;
    request.folder = true;
    request.title = "Select New Path";
    const auto shown = folderLabel.getText();
    // juce::File wants a full path and the label may be empty, so the chooser gets a starting
    // place only when the text is an absolute path.
    if (juce::File::isAbsolutePath (shown))
        request.initialLocation = juce::File (shown);

    // This pointer turns null when the page is deleted, so the callback tests it before touching
    // anything else of the page.
    juce::Component::SafePointer<SystemPage> page (this);
    ZnDialogService::get().chooseFile (request, [page] (const juce::File& chosen)
    {
        // A window closed while the chooser was open may still be fading
        // out (hidden, its editor disposing of it later): its answer is one
        // for a page that is gone.
        if (page == nullptr || chosen == juce::File() || ! page->getTopLevelComponent()->isVisible())
            return;
        const auto path = chosen.getFullPathName();
        if (page->api != nullptr && page->api->setInstDir (path))
            page->folderLabel.setText (path, juce::dontSendNotification);
    });
}
