/*
 * Adds the two toggles, the makeup gain and the meter to the band editor of equaliser 0. Toggle
 * events are handled here and everything else is passed to EQUICore, whose slider callback also
 * writes the makeup gain, since it takes the parameter id from the control that moved.
 */
#include "fxui/EQPanel.h"

#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"

using namespace BinaryDataCommon;

EQPanel::EQPanel (ZnPluginExtAPI* apiIn, XRDParameterList* list, ZnEQV1& eqIn)
    : EQUICore (apiIn, list, eqIn, 0),
      eqToggle (this, temp_binary_data_420, temp_binary_data_420Size, list, FX_EQ_Toggle, false),
      bypassToggle (this, temp_binary_data_31, temp_binary_data_31Size, list, FX_Bypassed, false),
      makeupGainText (this, 0.1, temp_binary_data_40, temp_binary_data_40Size, list, FX_EQ_MakeupGain,
                      "EQGainMakeupVSlider", false),
      makeupGainSlider (this, 0.1, temp_binary_data_51, temp_binary_data_51Size, list, FX_EQ_MakeupGain),
      outputMeter (juce::ImageCache::getFromMemory (temp_binary_data_52, temp_binary_data_52Size), -60.0f)
{
    eqToggle.setTooltip (juce::translate ("OnOff"));
    bypassToggle.setTooltip (juce::translate ("Bypass"));
    makeupGainText.setTooltip (juce::translate ("ManuGain"));
    makeupGainSlider.setTooltip (juce::translate ("ManuGain"));
    makeupGainSlider.setAlwaysOnTop (true);
    outputMeter.setTooltip (juce::translate ("OutMeter"));
}

EQPanel::~EQPanel()
{
    // The feed is stopped first, so that what is emptied next is not filled again.
    eq.watching = false;
    eq.clearSmoothing();
    eq.leftMeter.reset();
    eq.rightMeter.reset();
}

void EQPanel::buttonClicked (juce::Button* b)
{
    // Handled before the base class, which ignores clicks while no band is selected; these toggles
    // must work without one. Off is sent as 0 here, unlike the -1 of a band's switch.
    if (b == &eqToggle || b == &bypassToggle)
    {
        auto& toggle = b == &eqToggle ? eqToggle : bypassToggle;
        if (api != nullptr)
            api->setParameterFromGUI (toggle.paramId_, toggle.getToggleState() ? 1.0f : 0.0f, &toggle);
        return;
    }
    EQUICore::buttonClicked (b);
}

void EQPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &eqToggle || source == &bypassToggle)
        onEQStatusChanged();
    else
        EQUICore::changeListenerCallback (source);
}
