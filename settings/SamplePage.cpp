/*
 * Builds the page for sample cycling and the global envelope and sends its changes on. The three
 * radios share one manager, whose current value is the cycle mode that a click sends as a
 * parameter. The plus switch goes out through the base class, and the reset button acts directly
 * on the sample pool, which is reached through the instrument. The envelope gets the processor and
 * the list itself, so no handler here deals with it.
 */
#include "settings/SamplePage.h"

#include "engine/ZnInstrument.h"
#include "engine/ZnPluginExtAPI.h"
#include "engine/ZnSamplePool.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;
// Both tables are indexed by cycle mode, like the radios: entry 1 belongs to round robin in each.
constexpr const char* radioTooltips[] { "SeparateCycleC", "RoundRobinC", "RandomC" };
constexpr int radioX[] { 56, 156, 256 };
} // namespace

SamplePage::SamplePage (juce::Component* dragTarget, ZnPluginExtAPI* apiIn, XRDParameterList* listIn,
                        ZnInstrument* instrumentIn)
    : ZnSettingsPage (dragTarget, apiIn, listIn),
      instrument (instrumentIn),
      cyclePlusBox (this, temp_binary_data_539, temp_binary_data_539Size, listIn, Cycle_Plus_Tog, false),
      resetButton (this, temp_binary_data_538, temp_binary_data_538Size),
      envelope (apiIn, listIn)
{
    cyclePlusBox.setTooltip (juce::translate ("CycleX3C"));
    resetButton.setButtonText (juce::translate ("CycleReset"));
    resetButton.setTextColour (ZnLookAndFeelWhite::textColour_);
    for (int i = 0; i < (int) cycleRadios.size(); ++i)
    {
        // The index is also the value the radio stands for in the manager, so the order here fixes
        // what is sent.
        auto& radio = cycleRadios[(size_t) i];
        radio = std::make_unique<ZnRadioButton> (this, &cycleModes, i, temp_binary_data_540, temp_binary_data_540Size,
                                                 listIn, Cycle_Mode_Switch, juce::String(), nullptr);
        radio->setTooltip (juce::translate (radioTooltips[i]));
    }

    addAll ({ &cyclePlusBox, &resetButton });
    for (auto& radio : cycleRadios)
        addAndMakeVisible (*radio);
    addAndMakeVisible (envelope);
    // The radios must exist by now: the change of size calls resized, which dereferences each of
    // them.
    setSize (pageWidth, pageHeight);
}

SamplePage::~SamplePage()
{
    // The radios were given the address of cycleModes, so they are destroyed while the manager
    // still exists.
    for (auto& radio : cycleRadios)
        radio.reset();
}

void SamplePage::resized()
{
    place ({
        { cyclePlusBox, { 32, 89, 15, 15 } },
        { resetButton, { 356, 56, 90, 20 } },
        { envelope, { 27, 174, 515, 157 } },
    });
    for (size_t i = 0; i < cycleRadios.size(); ++i)
        cycleRadios[i]->setBounds (radioX[i], 59, 15, 15);
}

void SamplePage::paint (juce::Graphics& g)
{
    drawFrame (g, { 17.5f, 16.5f, 543.0f, 101.0f });
    drawFrame (g, { 17.5f, 136.5f, 543.0f, 199.0f });
    drawCaptions (g, {
        { "SampleCycle", { 33, 21, 100, 30 } },
        { "SeparateCycle", { 77, 52, 100, 30 } },
        { "RoundRobinCycle", { 177, 52, 100, 30 } },
        { "RandomCycle", { 277, 52, 100, 30 } },
        { "CycleX3", { 57, 82, 100, 30 } },
        { "GlobalEnvelope", { 33, 142, 200, 30 } },
    });
}

void SamplePage::buttonClicked (juce::Button* b)
{
    if (b == &resetButton)
    {
        // Either pointer may be null, and the click then does nothing.
        if (instrument != nullptr && instrument->audioModule.samplePool != nullptr)
            instrument->audioModule.samplePool->resetCycle();
        return;
    }
    if (b == &cyclePlusBox)
    {
        sendSwitch (Cycle_Plus_Tog, cyclePlusBox.getToggleState(), nullptr);
        return;
    }
    // A click also reports the radio it turned off (before its own report):
    // only the radio that is on now sends the mode.
    for (auto& radio : cycleRadios)
        if (b == radio.get() && radio->getToggleState() && api != nullptr)
            api->setParameterFromGUI (Cycle_Mode_Switch, (float) cycleModes.currentValue, nullptr);
}
