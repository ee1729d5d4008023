/*
 * Holds what the settings pages share: passing on control changes, writing options, and drawing
 * frames and captions. The slider callbacks ask bindingOf which parameter a control edits and
 * ignore one that is bound to none. Values go through the processor, while the start and end of a
 * drag go to the parameter list. A caption table is drawn by drawCaptions, which sets the common
 * font and colour once and then fits each text to its room.
 */
#include "settings/ZnSettingsPage.h"

#include "engine/ZnPluginExtAPI.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "parameters/LocalParameters.h"
#include "parameters/ZnAutomationControlV1.h"
#include "plugin/ZnPluginController.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
// Gives the slider's parameter binding, or null for a slider of another type or one without a
// parameter list. The cast goes by the object's real type, so callers may pass any slider.
ZnAutomationControl* bindingOf (juce::Slider* slider)
{
    auto* control = dynamic_cast<ZnAutomationControl*> (slider);
    return control != nullptr && control->paramList_ != nullptr ? control : nullptr;
}
} // namespace

ZnSettingsPage::ZnSettingsPage (juce::Component* dragTarget, ZnPluginExtAPI* apiIn, XRDParameterList* listIn,
                                ZnPluginController* controllerIn)
    : DraggableComponent (dragTarget), api (apiIn), list (listIn), controller (controllerIn)
{
}

ZnSettingsPage::~ZnSettingsPage() = default;

void ZnSettingsPage::sliderValueChanged (juce::Slider* slider)
{
    if (auto* control = bindingOf (slider); control != nullptr && api != nullptr)
        api->setParameterFromGUI (control->paramId_, (float) slider->getValue(), control);
}

// The test is the same as in sliderDragEnded, so that begin and end calls stay paired.
void ZnSettingsPage::sliderDragStarted (juce::Slider* slider)
{
    if (auto* control = bindingOf (slider); control != nullptr && list != nullptr)
        list->beginParameterChangeGesture (control->paramId_);
}

void ZnSettingsPage::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = bindingOf (slider); control != nullptr && list != nullptr)
        list->endParameterChangeGesture (control->paramId_);
}

void ZnSettingsPage::sendSwitch (int id, bool on, ZnAutomationControl* sender)
{
    if (api != nullptr)
        api->setParameterFromGUI (id, on ? 1.0f : -1.0f, sender);
}

void ZnSettingsPage::raiseFlag (int n)
{
    if (controller != nullptr)
        controller->raiseGuiFlag (n);
}

void ZnSettingsPage::writeOption (const juce::String& key, const juce::String& value)
{
    ZnProperty::setKey ("info", LocalAppInfo::getInstance().getAppName(), key, value);
}

void ZnSettingsPage::drawFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (frameColour));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void ZnSettingsPage::useCaptionFont (juce::Graphics& g)
{
    g.setColour (ZnLookAndFeelWhite::textColour_);
    g.setFont (ZnLookAndFeelWhite::textFontInfo().getFont());
}

void ZnSettingsPage::drawCaption (juce::Graphics& g, const char* key, juce::Rectangle<int> area,
                                  juce::Justification justification)
{
    g.drawText (juce::translate (key), area, justification, true);
}

void ZnSettingsPage::drawCaptions (juce::Graphics& g, std::initializer_list<Caption> captions)
{
    useCaptionFont (g);
    const auto font = g.getCurrentFont();
    for (const auto& c : captions)
    {
        auto area = c.area;
        // The right edge is only ever pulled in. An area from 32 to 132 beside a control at 111
        // ends at 107, while a control further right leaves it unchanged.
        if (c.control != nullptr)
            area.setRight (juce::jmin (area.getRight(), c.control->getX() - captionGap));
        // A little under the room, so that the fitted text is not cut by rounding.
        const float room = (float) area.getWidth() - 0.5f;
        const float width = font.getStringWidthFloat (juce::translate (c.key));
        auto fitted = font;
        // Text width follows the font height closely, so the height is scaled by room over width:
        // a text 120 wide at height 15 in an area of 100 has 99.5 of room and is drawn at about
        // 12.4.
        if (width > room && room > 0.0f)
            fitted.setHeight (juce::jmax (smallestCaptionHeight, font.getHeight() * room / width));
        // Set for every caption, as the one before may have left a smaller size.
        g.setFont (fitted);
        drawCaption (g, c.key, area, c.justification);
    }
    // Puts the full size back, so that later drawing does not inherit the last caption's.
    g.setFont (font);
}

void ZnSettingsPage::place (std::initializer_list<Placement> placements)
{
    for (const auto& p : placements)
        p.control.setBounds (p.bounds);
}

// JUCE does not take ownership of children added this way; the controls still belong to the page
// that declares them.
void ZnSettingsPage::addAll (std::initializer_list<juce::Component*> controls)
{
    for (auto* c : controls)
        addAndMakeVisible (c);
}
