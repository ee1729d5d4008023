/*
 * Edits the settings for a random riff and starts the roll, with a local copy of the twelve scale
 * flags standing between the riffbox and the circle. The copy is filled by reloadFlags and drawn
 * by the circle; a click changes only the copy, and applyCircleToggles finds it by comparing with
 * the riffbox. A reload must therefore not come between a toggle and that comparison, or the click
 * is lost. Four combos write parameters through the plug-in interface, while the template combo
 * talks to the riffbox directly.
 */
#include "editor/ZnRiffDicePanelV3.h"

#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnVocabulary.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/ZnRiffbox.h"
#include "riffbox/ZnScale.h"

// The position in the list is the parameter value: 0 stands for "1" and 16 for "Random", so
// reordering changes what a value selects.
const juce::StringArray ZnRiffDicePanelV3::numberNames_ { "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                          "10", "11", "12", "13", "14", "15", "16", "Random" };
const juce::StringArray ZnRiffDicePanelV3::styleNames_ { "Default", "Blues", "Funk", "Metal", "Pop" };
const juce::StringArray ZnRiffDicePanelV3::styleNamesGuitar_ { "Arp1", "Arp2", "Strum1", "Strum2" };
// The parameter carries the index, not the number shown: "15" is sent as 3.
const juce::StringArray ZnRiffDicePanelV3::velVarNames_ { "0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50" };

namespace
{
juce::Image imageOf (const char* data, int size)
{
    // The cache finds an image by its data address, so reopening the window can reuse a decoded
    // image.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

ZnRiffDicePanelV3::ZnRiffDicePanelV3 (ZnRiffbox& box, ZnPluginExtAPI* pluginApi, XRDParameterList& parameterList,
                                      juce::Component* riffPage)
    : riffbox (box), api (pluginApi), list (parameterList), page (riffPage)
{
    using namespace BinaryDataCommon;
    // A null page, or one that is no change listener, fails the cast, and the close message then
    // goes to nobody.
    if (auto* listener = dynamic_cast<juce::ChangeListener*> (page))
        addChangeListener (listener);
    background = imageOf (temp_binary_data_482, temp_binary_data_482Size);

    const auto bound = [this] (const char* data, int size, int id, const juce::StringArray& items)
    {
        auto combo = std::make_unique<FXComboBox> (this, data, size, &list, id);
        combo->addItemList (items, 1);
        const int index = (int) list.getParameter (id);
        // Item ids start at 1 because a JUCE combo keeps 0 for "nothing selected". With 17 items,
        // value 16 selects id 17, while -1 or 17 selects nothing.
        combo->setSelectedId (index >= 0 && index < items.size() ? index + 1 : 0, juce::dontSendNotification);
        addAndMakeVisible (*combo);
        return combo;
    };
    noteCountCombo = bound (temp_binary_data_486, temp_binary_data_486Size, R_Dice_Numbers, numberNames_);
    keyCombo = bound (temp_binary_data_41, temp_binary_data_41Size, R_Dice_Key, NOTE_NAMES);

    // Without a list and with id -1 this combo is bound to no parameter; comboBoxChanged passes
    // its choice to the riffbox.
    scaleCombo = std::make_unique<FXComboBox> (this, temp_binary_data_486, temp_binary_data_486Size, nullptr, -1);
    for (int id = firstTemplateId; id <= lastTemplateId; ++id)
    {
        if (id == 82)
            scaleCombo->addSeparator();
        // Ids count from one and the preset table from zero: item 48 reads entry 47.
        scaleCombo->addItem (ZnScale::scalePresets_[(size_t) id - 1].name, id);
    }
    scaleCombo->addSeparator();
    scaleCombo->addItem ("User", userItemId);
    // The riffbox's id is zero-based, so 47 selects item 48 and 121 selects "User".
    scaleCombo->setSelectedId (riffbox.getDiceScaleId() + 1, juce::dontSendNotification);
    scaleCombo->setColour (juce::ComboBox::textColourId, juce::Colour (0xffd2d2d2));
    scaleCombo->setTooltip ("Select a chord or scale template");
    addAndMakeVisible (*scaleCombo);

    styleCombo = bound (temp_binary_data_486, temp_binary_data_486Size, R_Dice_Style, styleNames_);
    velocityVariationCombo = bound (temp_binary_data_41, temp_binary_data_41Size, R_Dice_Vel_Var, velVarNames_);

    reloadFlags();
    scaleCircle = std::make_unique<ZnCircle> (imageOf (temp_binary_data_483, temp_binary_data_483Size),
                                              imageOf (temp_binary_data_484, temp_binary_data_484Size), 12,
                                              flags.data(), 30.0);
    scaleCircle->addChangeListener (this);
    // Toggles reach the riffbox as the click happens, before any repaint
    // could reload the copy (see mouseDown).
    scaleCircle->addMouseListener (this, false);
    addAndMakeVisible (*scaleCircle);

    rollButton = std::make_unique<FXClickButton> (this, temp_binary_data_485, temp_binary_data_485Size, false);
    rollButton->setTooltip ("Generate a random riff");
    addAndMakeVisible (*rollButton);
    closeButton = std::make_unique<FXClickButton> (this, temp_binary_data_117, temp_binary_data_117Size, true);
    addAndMakeVisible (*closeButton);

    riffbox.dicePanelOpen = true;
    setWantsKeyboardFocus (false);
    // Must follow the creation of all children: the size change calls resized, which dereferences
    // each of them.
    setSize (panelWidth, panelHeight);
}

ZnRiffDicePanelV3::~ZnRiffDicePanelV3()
{
    riffbox.dicePanelOpen = false;
    scaleCircle->removeMouseListener (this);
    scaleCircle->removeChangeListener (this);
    removeAllChangeListeners();
}

void ZnRiffDicePanelV3::reloadFlags()
{
    // Bit k becomes flag k: 0x91 sets flags 0, 4 and 7 and clears the others.
    const auto bits = riffbox.getDiceScaleFlags();
    for (int k = 0; k < 12; ++k)
        flags[(size_t) k] = (bits >> k) & 1u;
}

void ZnRiffDicePanelV3::applyCircleToggles()
{
    // One snapshot serves the whole loop, so an edit that changes further bits in the riffbox is
    // not mistaken for another click. If the riffbox holds 0x91 and flag 7 was clicked off, only k
    // = 7 differs.
    const auto bits = riffbox.getDiceScaleFlags();
    bool changed = false;
    for (int k = 0; k < 12; ++k)
    {
        if (flags[(size_t) k] != (((bits >> k) & 1u) != 0))
        {
            riffbox.editDiceScaleFlag (k, flags[(size_t) k]);
            changed = true;
        }
    }
    // A click arrives twice, from mouseDown and later as the circle's change message; the second
    // call normally finds no difference and ends here.
    if (! changed)
        return;
    // Reads back what the riffbox accepted, since it may refuse to switch a flag off.
    reloadFlags();
    scaleCombo->setSelectedId (userItemId, juce::dontSendNotification);
    scaleCircle->repaint();
}

void ZnRiffDicePanelV3::refresh()
{
    reloadFlags();
    scaleCombo->setSelectedId (riffbox.getDiceScaleId() + 1, juce::dontSendNotification);
    scaleCircle->repaint();
}

void ZnRiffDicePanelV3::paint (juce::Graphics& g)
{
    // JUCE paints a parent before its children, so the circle draws the flags read here.
    reloadFlags();
    g.drawImageAt (background, 0, 0);
}

void ZnRiffDicePanelV3::resized()
{
    noteCountCombo->setBounds (41, 39, 150, 26);
    keyCombo->setBounds (41, 10, 60, 26);
    scaleCombo->setBounds (41, 97, 150, 26);
    styleCombo->setBounds (41, 68, 150, 26);
    velocityVariationCombo->setBounds (131, 10, 60, 26);
    scaleCircle->setBounds (28, 128, 148, 148);
    // Lies in the middle of the circle and is clickable because it was added after it.
    rollButton->setBounds (80, 179, 46, 48);
    closeButton->setBounds (166, 270, 26, 26);
}

void ZnRiffDicePanelV3::mouseDown (const juce::MouseEvent& e)
{
    // JUCE calls a component's own handler before its mouse listeners, so the circle has already
    // handled the click.
    if (e.eventComponent == scaleCircle.get())
        return applyCircleToggles();
    if (e.eventComponent == this)
        dragger.startDraggingComponent (this, e);
}

void ZnRiffDicePanelV3::mouseDrag (const juce::MouseEvent& e)
{
    // Drags on the circle arrive here too and must not move the window, as no drag was started for
    // them.
    if (e.eventComponent == this)
        dragger.dragComponent (this, e, nullptr);
}

void ZnRiffDicePanelV3::buttonClicked (juce::Button* b)
{
    if (b == rollButton.get())
    {
        riffbox.dice();
        if (onRolled)
            onRolled();
        if (page != nullptr && page->isShowing())
            page->grabKeyboardFocus();
    }
    else if (b == closeButton.get())
    {
        // Delivered asynchronously, so the listener does not destroy the panel inside its own
        // button's callback.
        sendChangeMessage();
    }
}

void ZnRiffDicePanelV3::comboBoxChanged (juce::ComboBox* box)
{
    if (box == scaleCombo.get())
    {
        const int id = scaleCombo->getSelectedId();
        // Keeps id 0, "nothing selected", away from the riffbox.
        if ((id >= firstTemplateId && id <= lastTemplateId) || id == userItemId)
            riffbox.chooseScalePreset (id);
        reloadFlags();
        scaleCircle->repaint();
        return;
    }
    for (auto* combo : { noteCountCombo.get(), keyCombo.get(), styleCombo.get(), velocityVariationCombo.get() })
    {
        if (box == combo && api != nullptr)
            api->setParameterFromGUI (combo->paramId_, (float) combo->getSelectedItemIndex(), combo);
    }
    // Runs after the key was sent above, because a new key can change the scale flags.
    if (box == keyCombo.get())
    {
        reloadFlags();
        scaleCircle->repaint();
    }
}

void ZnRiffDicePanelV3::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == scaleCircle.get())
        applyCircleToggles();
    else if (source == keyCombo.get())
        refresh();
}
