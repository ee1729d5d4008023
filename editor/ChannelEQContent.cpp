/*
 * Builds and runs a fixed-size panel with a picture, a name, a close button and an on/off switch.
 * Clicks arrive in buttonClicked(), which passes a close on through onClose and sends the switch's
 * new state to the plugin through api. The children are placed by resized(), which the
 * constructor's final setSize() sets off.
 */
#include "editor/ChannelEQContent.h"

#include "foundation/XRDParametersEnum.h"
#include "engine/ZnPluginExtAPI.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"

namespace
{
constexpr int toggleIds[2] = { FX_ChannelEQ_1_Toggle, FX_ChannelEQ_2_Toggle };
}

// Channel 1 takes the second toggle id; other numbers take the first, so the lookup stays within
// the two entries.
ChannelEQContent::ChannelEQContent (ZnPluginExtAPI* apiIn, XRDParameterList* list, int channel, const juce::String& name)
    : api (apiIn),
      parameterList (list),
      background (juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_257,
                                                   BinaryDataCommon::temp_binary_data_257Size)),
      nameLabel (nullptr, 0, {}),
      closeButton (this, BinaryDataCommon::temp_binary_data_117, BinaryDataCommon::temp_binary_data_117Size, true),
      onOffButton (this, BinaryDataCommon::temp_binary_data_420, BinaryDataCommon::temp_binary_data_420Size, list,
                   toggleIds[channel == 1 ? 1 : 0], false)
{
    // An opaque component must cover its whole area: paint() draws the picture the component was
    // sized to, or fills with black.
    setOpaque (true);
    setTooltip ("Channel equaliser: curve and spectrum views are not built yet");

    nameLabel.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f).boldened());
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setText (name, juce::dontSendNotification);
    closeButton.hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_37,
                                                              BinaryDataCommon::temp_binary_data_37Size);
    for (juce::Component* c : { (juce::Component*) &nameLabel, (juce::Component*) &closeButton,
                                (juce::Component*) &onOffButton })
        addAndMakeVisible (c);

    // Comes last because resized() places the children; at the fallback width of 1087 the close
    // button starts at x = 1047.
    setSize (background.isValid() ? background.getWidth() : 1087, background.isValid() ? background.getHeight() : 297);
}

void ChannelEQContent::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    else
        g.fillAll (juce::Colours::black);
}

void ChannelEQContent::resized()
{
    nameLabel.setBounds (40, 14, 120, 24);
    onOffButton.setBounds (14, 14, 26, 26);
    closeButton.setBounds (getWidth() - 40, 14, 26, 26);
}

void ChannelEQContent::buttonClicked (juce::Button* b)
{
    if (b == &closeButton)
    {
        // onClose is empty until the owner sets it, and calling an empty std::function throws.
        if (onClose)
            onClose();
    }
    else if (b == &onOffButton && api != nullptr)
    {
        api->setParameterFromGUI (onOffButton.paramId_, onOffButton.getToggleState() ? 1.0f : 0.0f, &onOffButton);
    }
}
